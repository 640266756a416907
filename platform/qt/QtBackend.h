/*
 * The Qt implementation of Backend. m_dispatcher marks the user-interface thread and carries
 * queued calls, m_views receives view creation, destruction and updates, and m_modalLoops maps
 * each dialog to the event loop running it.
 */
#pragma once

#include "platform/Backend.h"

#include <QHash>
#include <QObject>
#include <memory>

class QEventLoop;

namespace platform::qt {

class ViewRegistry;
class UiCallQueue;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    bool isUiThread() const override;
    void runOnUiThread(const std::function<void()>& fn) override;
    void sendToUiThread(std::function<void()> fn) override;
    void postToUiThread(std::function<void()> fn) override;

    void createView(WindowRecord* record) override;
    void destroyView(WindowRecord* record) override;
    void updateView(WindowRecord* record, ViewAspect aspect, int index) override;

    void runModalLoop(WindowRecord* dialog) override;
    void endModalLoop(WindowRecord* dialog) override;

    FontMetrics fontMetrics(const std::string& face, int points) override;
    RECT screenRect() override;
    POINT cursorPos() override;
    void setBusyCursor(bool busy) override;

private:
    // Declared before m_calls, which is built with its address, so it is constructed first and
    // destroyed after the queue.
    QObject m_dispatcher; // lives on the user-interface thread
    ViewRegistry* m_views;
    std::unique_ptr<UiCallQueue> m_calls;
    QHash<WindowRecord*, QEventLoop*> m_modalLoops;
    bool m_busy = false;
};

} // namespace platform::qt

// The one interface between the layer and its toolkit. main() installs the Qt backend;
// nothing else in the layer knows which toolkit draws the windows.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <string>

namespace platform {

struct WindowRecord;
enum class ViewAspect;

struct FontMetrics {
    int averageCharWidth = 8;
    int height = 16;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool isUiThread() const = 0;
    // Carries fn out on the user-interface thread while the caller waits.
    virtual void runOnUiThread(const std::function<void()>& fn) = 0;
    // Carries fn out on the user-interface thread after every call this thread made there
    // before, without waiting for it; at once when called there.
    virtual void sendToUiThread(std::function<void()> fn) = 0;
    // Queues fn for the user-interface thread and returns at once.
    virtual void postToUiThread(std::function<void()> fn) = 0;

    virtual void createView(WindowRecord* record) = 0;
    virtual void destroyView(WindowRecord* record) = 0;
    virtual void updateView(WindowRecord* record, ViewAspect aspect, int index) = 0;

    // Runs a nested event loop until endModalLoop is called for the same dialog.
    virtual void runModalLoop(WindowRecord* dialog) = 0;
    virtual void endModalLoop(WindowRecord* dialog) = 0;

    virtual FontMetrics fontMetrics(const std::string& face, int points) = 0;
    virtual RECT screenRect() = 0;
    virtual POINT cursorPos() = 0;
    virtual void setBusyCursor(bool busy) = 0;
};

void installBackend(Backend* backend);
Backend* currentBackend();

} // namespace platform

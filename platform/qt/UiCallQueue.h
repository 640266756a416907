// Calls from other threads that the user-interface thread carries out while the caller
// waits. A run sends its reports in bursts; waking a sleeping CPU for each of them cost
// about 40 µs a call here, against a few µs when the other side is still awake. So the
// caller polls a little before it sleeps, and the user-interface thread, once woken,
// stays a little for the next call before it goes back to its event loop.
#pragma once

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::qt {

class UiCallQueue {
public:
    explicit UiCallQueue(QObject* uiObject) : m_uiObject(uiObject) {}

    // From any thread but the user-interface thread.
    void call(const std::function<void()>& fn);

private:
    struct Call {
        const std::function<void()>* fn;
        std::atomic<bool> done{false};
    };

    void serve(); // on the user-interface thread
    std::shared_ptr<Call> next();
    void wake();

    QObject* m_uiObject;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<Call>> m_calls;
    std::atomic<int> m_queued{0}; // m_calls.size(), for a look without the lock
    std::atomic<bool> m_serving{false};
};

} // namespace platform::qt

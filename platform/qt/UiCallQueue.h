// Calls from other threads that the user-interface thread carries out in the order they
// were made: some while the caller waits, some queued without waiting (a worker's
// reports, which it need not see shown before it goes on). Waking a sleeping CPU cost
// about 40 µs a call here, against a few µs when the other side is still awake. So a
// waiting caller polls a little before it sleeps, and the user-interface thread, once it
// has served one, stays a little for the next; calls nobody waits for are gathered for a
// couple of milliseconds and served together, so a folder of small files does not keep
// the user-interface thread spinning beside the worker.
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

    // From any thread but the user-interface thread. Both come after every call the same
    // thread made before.
    void call(const std::function<void()>& fn); // returns when fn has been carried out
    void post(std::function<void()> fn);       // returns at once

private:
    struct Call {
        std::function<void()> fn;
        bool waited = false;
        std::atomic<bool> done{false};
    };

    void enqueue(const std::shared_ptr<Call>& call);
    void serve(); // on the user-interface thread
    std::shared_ptr<Call> next();
    void wake();     // serves at the event loop's next turn
    void wakeSoon(); // serves a little later, with whatever has come meanwhile

    QObject* m_uiObject;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<Call>> m_calls;
    std::atomic<int> m_queued{0}; // m_calls.size(), for a look without the lock
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_wakePending{false}; // a serve() is on its way
};

} // namespace platform::qt

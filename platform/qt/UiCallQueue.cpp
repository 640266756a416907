#include "platform/qt/UiCallQueue.h"

#include <QTimer>
#include <chrono>
#include <thread>

namespace platform::qt {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kCallerPoll = std::chrono::microseconds(200);
constexpr auto kServerStay = std::chrono::microseconds(200);
// However busy the callers are, the event loop gets its turn this often.
constexpr auto kServerTurn = std::chrono::milliseconds(4);
// Queued calls a poster may run ahead of the user-interface thread before it waits for
// them, so that a stalled user-interface thread cannot make the queue grow without end.
constexpr int kPostedLimit = 4096;

// How long a call nobody waits for may stay queued before the user-interface thread is
// woken for it: well below what a person notices.
constexpr auto kPostedDelay = std::chrono::milliseconds(2);

inline void relax() { std::this_thread::yield(); }
} // namespace

void UiCallQueue::enqueue(const std::shared_ptr<Call>& call)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        m_queued.fetch_add(1);
    }
    if (m_serving.load())
        return;
    if (call->waited)
        wake();
    else if (!m_wakePending.exchange(true))
        wakeSoon();
}

void UiCallQueue::call(const std::function<void()>& fn)
{
    auto pending = std::make_shared<Call>();
    pending->fn = std::cref(fn);
    pending->waited = true;
    enqueue(pending);
    for (auto until = Clock::now() + kCallerPoll; Clock::now() < until;) {
        if (pending->done.load(std::memory_order_acquire))
            return;
        relax();
    }
    pending->done.wait(false, std::memory_order_acquire);
}

void UiCallQueue::post(std::function<void()> fn)
{
    auto pending = std::make_shared<Call>();
    pending->fn = std::move(fn);
    enqueue(pending);
    if (m_queued.load(std::memory_order_relaxed) > kPostedLimit)
        call([] {});
}

void UiCallQueue::wake()
{
    QMetaObject::invokeMethod(m_uiObject, [this] { serve(); }, Qt::QueuedConnection);
}

void UiCallQueue::wakeSoon()
{
    QMetaObject::invokeMethod(
        m_uiObject, [this] { QTimer::singleShot(kPostedDelay, m_uiObject, [this] { serve(); }); },
        Qt::QueuedConnection);
}

std::shared_ptr<UiCallQueue::Call> UiCallQueue::next()
{
    // The spinning server reads the count instead of taking the lock the callers push under.
    if (m_queued.load(std::memory_order_acquire) == 0)
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (m_calls.empty())
        return nullptr;
    auto front = m_calls.front();
    m_calls.pop_front();
    m_queued.fetch_sub(1, std::memory_order_relaxed);
    return front;
}

void UiCallQueue::serve()
{
    bool outermost = !m_serving.exchange(true);
    m_wakePending.store(false);
    auto started = Clock::now();
    auto lastWaitedCall = started - kServerStay; // nobody waited yet: no reason to stay
    for (;;) {
        auto now = Clock::now();
        if (now - started > kServerTurn)
            break;
        if (auto pending = next()) {
            pending->fn();
            if (pending->waited) {
                pending->done.store(true, std::memory_order_release);
                pending->done.notify_one();
                lastWaitedCall = Clock::now();
            }
            continue;
        }
        if (!outermost || now - lastWaitedCall > kServerStay)
            break;
        relax();
    }
    if (!outermost)
        return;
    m_serving.store(false);
    // A call queued after the last look, while the flag still said we were serving: one
    // that is waited for may be among them.
    if (m_queued.load() != 0)
        wake();
}

} // namespace platform::qt

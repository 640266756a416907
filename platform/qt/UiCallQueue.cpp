#include "platform/qt/UiCallQueue.h"

#include <chrono>
#include <thread>

namespace platform::qt {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kCallerPoll = std::chrono::microseconds(200);
constexpr auto kServerStay = std::chrono::microseconds(200);
// However busy the callers are, the event loop gets its turn this often.
constexpr auto kServerTurn = std::chrono::milliseconds(4);

inline void relax() { std::this_thread::yield(); }
} // namespace

void UiCallQueue::call(const std::function<void()>& fn)
{
    auto pending = std::make_shared<Call>();
    pending->fn = &fn;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(pending);
        m_queued.fetch_add(1, std::memory_order_release);
    }
    if (!m_serving.load())
        wake();
    for (auto until = Clock::now() + kCallerPoll; Clock::now() < until;) {
        if (pending->done.load(std::memory_order_acquire))
            return;
        relax();
    }
    pending->done.wait(false, std::memory_order_acquire);
}

void UiCallQueue::wake()
{
    QMetaObject::invokeMethod(m_uiObject, [this] { serve(); }, Qt::QueuedConnection);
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
    auto started = Clock::now();
    auto lastCall = started;
    for (;;) {
        if (auto pending = next()) {
            (*pending->fn)();
            pending->done.store(true, std::memory_order_release);
            pending->done.notify_one();
            lastCall = Clock::now();
            continue;
        }
        auto now = Clock::now();
        if (!outermost || now - lastCall > kServerStay || now - started > kServerTurn)
            break;
        relax();
    }
    if (!outermost)
        return;
    m_serving.store(false);
    // A call queued after the last look, while the flag still said we were serving.
    std::lock_guard lock(m_mutex);
    if (!m_calls.empty())
        wake();
}

} // namespace platform::qt

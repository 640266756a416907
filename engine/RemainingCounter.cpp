#include "engine/RemainingCounter.h"

#include "engine/RunReporter.h"
#include "engine/RunState.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds kDefaultInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 30;

// One box, one run at a time: what it shows and since when is shared by every copy,
// so that a folder of small files does not refresh it once per file.
struct BoxState {
    std::chrono::nanoseconds interval = kDefaultInterval;
    std::optional<int64_t> shown;
    Clock::time_point shownAt;
};

BoxState& box()
{
    static BoxState state;
    return state;
}

} // namespace

void RemainingCounter::CountedDown(int64_t first, int64_t last)
{
    m_last = last;
    BoxState& state = box();
    if (state.interval == std::chrono::nanoseconds::zero()) {
        for (int64_t count = first; count >= last; --count)
            Show(count);
        return;
    }
    if (state.shown != last && Clock::now() - state.shownAt >= state.interval)
        Show(last);
}

void RemainingCounter::Finish()
{
    if (!m_last)
        return;
    if (box().shown != *m_last)
        Show(*m_last);
    else
        g_remaining = *m_last;
}

void RemainingCounter::Show(int64_t count)
{
    m_dialog.ShowRemaining(count);
    box().shown = count;
    box().shownAt = Clock::now();
}

void RemainingCounter::SetInterval(std::chrono::nanoseconds interval) { box().interval = interval; }

void RemainingCounter::Reset() { box() = BoxState(); }

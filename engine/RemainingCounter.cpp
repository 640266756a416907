#include "engine/RemainingCounter.h"

#include "engine/RunReporter.h"
#include "engine/RunState.h"

#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds kDefaultInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 30;

// One box, one run at a time: what it shows and since when is shared by every copy,
// so that a folder of small files does not refresh it once per file.
struct BoxState {
    std::chrono::nanoseconds interval = kDefaultInterval;
    std::optional<int64_t> shown; // what the box held when last seen
    Clock::time_point shownAt;    // last given a count
    Clock::time_point seenAt;     // last given a count or read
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
    if (Clock::now() - state.shownAt >= state.interval && !BoxShows(last))
        Show(last);
}

void RemainingCounter::Finish()
{
    if (!m_last)
        return;
    if (!BoxShows(*m_last))
        Show(*m_last);
    else
        g_remaining = *m_last;
}

// The box is editable, so what was put there last is trusted for one interval only;
// after that the box itself is read. A folder of small files, each ending on the same
// count, then costs a look at the box a few times a second, not one per file.
bool RemainingCounter::BoxShows(int64_t count)
{
    BoxState& state = box();
    if (state.shown != count)
        return false;
    const Clock::time_point now = Clock::now();
    if (now - state.seenAt < state.interval)
        return true;
    CString text = m_dialog.RemainingText();
    state.seenAt = now;
    if (text.str() != std::to_string(count))
        state.shown.reset();
    return state.shown.has_value();
}

void RemainingCounter::Show(int64_t count)
{
    m_dialog.ShowRemaining(count);
    box().shown = count;
    box().shownAt = box().seenAt = Clock::now();
}

void RemainingCounter::SetInterval(std::chrono::nanoseconds interval) { box().interval = interval; }

void RemainingCounter::Reset() { box() = BoxState(); }

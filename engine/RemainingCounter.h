// The remaining-count report of a copy that goes by blocks. The counts are the ones a
// byte-by-byte copy would show, but the box is refreshed at most about 30 times a
// second, and when a copy ends the box shows its last count, also after the user has
// typed into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class RunReporter;

class RemainingCounter {
public:
    explicit RemainingCounter(RunReporter& dialog) : m_dialog(dialog) {}

    // The counts from first down to last (first >= last) have gone by.
    void CountedDown(int64_t first, int64_t last);
    // Makes the box show the last count that went by, if any did.
    void Finish();

    // Tests: with a zero interval every count is shown, one by one.
    static void SetInterval(std::chrono::nanoseconds interval);
    // Forgets what the box shows, for a dialog that has not shown a count yet.
    static void Reset();

private:
    bool BoxShows(int64_t count);
    void Show(int64_t count);

    RunReporter& m_dialog;
    std::optional<int64_t> m_last;
};

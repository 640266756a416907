// What the benchmark cases share: a scratch folder, the real main dialog offscreen with
// its message boxes answered, timing against the copy floor, memory and UI-gap readings.
#pragma once

#include "ui/FlipDlg.h"

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Scratch {
    std::string dir;       // holds the targets
    std::string stateDir;  // XDG_STATE_HOME/flip, where the temp file and the floor copies go
};

Scratch makeScratch();
void removeScratch(const Scratch& scratch);

void writeRandomFile(const std::string& path, size_t bytes, unsigned seed);
bool sameContent(const std::string& a, const std::string& b);

// Runs work on a worker thread, as a run does, while the UI thread serves the dialog.
double timeOnWorker(const std::function<void()>& work);
// Copies each file to the state directory and back, as fast as the kernel copies: the
// floor of a flip that syncs nothing.
double timeCopyFloor(const std::vector<std::string>& files, const std::string& stateDir);
// The same copies made durable the cheapest way: one file is synced there and synced
// back (fdatasync each way); several are copied there one after another into one file,
// then one syncfs, then copied back, then one syncfs. The floor of a flip that loses no
// file to a power cut.
double timeDurableFloor(const std::vector<std::string>& files, const std::string& stateDir);

double median(std::vector<double> values);

// Peak resident memory since the last reset, and the resident memory now, in bytes.
void resetPeakMemory();
long peakMemory();
long residentMemory();

// The longest gap between ticks of a 10 ms timer on the UI thread while work was timed.
void startUiGapWatch();
void watchUiGaps(bool on);
double longestUiGapMs();

} // namespace bench

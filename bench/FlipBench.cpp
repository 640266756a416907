// flip-bench: times flips through the real dialog (offscreen, real progress updates)
// against copying the same bytes to the state directory and back, in the same run, made
// durable the cheapest way. Prints "NAME ratio R" per case against that floor and "NAME
// plain-ratio R" against copies that sync nothing, the peak memory above the idle
// dialog, the longest UI gap and, last, the worst ratio.
#include "BenchSupport.h"

#include "platform/ApplicationHost.h"
#include "platform/Seams.h"
#include "res/resource.h"
#include "ui/FlipApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int kBigFileRuns = 3;
// The tree and the batch take a fraction of a second each: a journal commit, a burst of
// writeback or a pause of this virtual machine landing in one timing is a large share of
// it, so their medians take more runs.
constexpr int kShortRuns = 9;

struct Options {
    size_t sizeMiB = 256;
    int treeFiles = 10000;
    int batchFiles = 20;
    size_t batchMiB = 16;
    std::string only; // run only the cases whose name starts with this
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--size-mib" && i + 1 < argc)
            o.sizeMiB = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--tree-files" && i + 1 < argc)
            o.treeFiles = std::atoi(argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            o.only = argv[++i];
        else {
            std::fprintf(stderr, "usage: flip-bench [--size-mib N] [--tree-files N] [--only NAME-PREFIX]\n");
            std::exit(2);
        }
    }
    return o;
}

// Each case against the durable floor, its ratio, and for information against the
// floor of copies that sync nothing, its plain ratio.
class Report {
public:
    void ratio(const std::string& name, const std::vector<double>& flips, const std::vector<double>& floors,
               const std::vector<double>& plainFloors)
    {
        double r = median(flips) / std::max(median(floors), 1e-9);
        m_worst = std::max(m_worst, r);
        std::printf("%s ratio %.2f\n", name.c_str(), r);
        std::printf("%s plain-ratio %.2f\n", name.c_str(), median(flips) / std::max(median(plainFloors), 1e-9));
        std::fflush(stdout);
    }
    double worst() const { return m_worst; }

private:
    double m_worst = 0;
};

// What was written before goes to the disk before anything is timed, so that no timing
// pays for the writing of another: the kernel writes older pages back in the background.
void settle() { ::sync(); }

// A flip and its undo, each timed against the floor of the same bytes, runs times.
void timePair(Report& report, int runs, const std::string& forwardName, const std::string& backwardName,
              const std::vector<std::string>& files, const std::string& stateDir, const std::function<void()>& forward,
              const std::function<void()>& backward)
{
    // One round untimed first: the temp file and the floor's copy take the size of these
    // files, as they keep it from one flip to the next in use.
    settle();
    timeCopyFloor(files, stateDir);
    timeDurableFloor(files, stateDir);
    timeOnWorker(forward);
    timeOnWorker(backward);
    std::vector<double> forwards, backwards, floors, plainFloors;
    for (int run = 0; run < runs; ++run) {
        settle();
        plainFloors.push_back(timeCopyFloor(files, stateDir));
        settle();
        floors.push_back(timeDurableFloor(files, stateDir));
        settle();
        forwards.push_back(timeOnWorker(forward));
        settle();
        backwards.push_back(timeOnWorker(backward));
    }
    report.ratio(forwardName, forwards, floors, plainFloors);
    report.ratio(backwardName, backwards, floors, plainFloors);
}

std::vector<std::string> makeTree(const std::string& root, int files)
{
    std::vector<std::string> paths;
    constexpr int kFolders = 100;
    for (int f = 0; f < kFolders; ++f) {
        std::string folder = root + "/folder" + std::to_string(f);
        fs::create_directories(folder);
        for (int i = f; i < files; i += kFolders) {
            paths.push_back(folder + "/file" + std::to_string(i) + ".dat");
            writeRandomFile(paths.back(), 4096, static_cast<unsigned>(i));
        }
    }
    return paths;
}

int g_finishedRuns = 0;

// A whole run through the driver: the target list filled as a selection leaves it, the
// rounds typed, the start button clicked; done when "完成" has been answered.
double runBatch(CFlipDlg& dialog, const std::vector<std::string>& files, int rounds, bool forward)
{
    g_targetList.ResetContent();
    for (const std::string& file : files)
        g_targetList.AddString(file.c_str());
    g_itemCount = static_cast<int>(files.size());
    g_targetKind = TARGET_FILES;
    dialog.m_roundsEdit.SetWindowText(std::to_string(rounds).c_str());
    int finishedBefore = g_finishedRuns;
    watchUiGaps(true);
    auto start = std::chrono::steady_clock::now();
    ::SendMessageA(::GetDlgItem(dialog.m_hWnd, forward ? IDC_FORWARD : IDC_BACKWARD), BM_CLICK, 0, 0);
    platform::ApplicationHost::runUntil(
        [&] { return g_finishedRuns != finishedBefore && ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_FORWARD)); },
        24 * 3600 * 1000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    watchUiGaps(false);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parse(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ApplicationHost host(argc, argv);
    Scratch scratch = makeScratch();
    platform::seams().messageBox = [](const platform::MessageBoxRequest& request) {
        if (request.text == "完成")
            ++g_finishedRuns;
        else
            std::fprintf(stderr, "flip-bench: message: %s\n", request.text.c_str());
        return IDOK;
    };
    platform::seams().beep = [](UINT) {};

    theApp.SetDialogBkColor(kDialogBackground, kDialogText);
    CFlipDlg dialog;
    theApp.m_pMainWnd = &dialog;
    dialog.Create(IDD_MAIN);
    platform::ApplicationHost::processEvents(100);
    long idleMemory = residentMemory();
    resetPeakMemory();
    startUiGapWatch();
    Report report;

    auto selected = [&](const std::string& group) { return group.rfind(options.only, 0) == 0 || options.only.rfind(group, 0) == 0; };

    if (selected("shift") || selected("rotate")) {
        std::string big = scratch.dir + "/big.dat";
        writeRandomFile(big, options.sizeMiB << 20, 7);
        std::string original = scratch.dir + "/big.orig";
        fs::copy_file(big, original);
        const std::vector<std::string> bigFile{big};
        if (selected("shift"))
            timePair(report, kBigFileRuns, "shift-forward", "shift-backward", bigFile, scratch.stateDir,
                     [&] { dialog.ShiftFileForward(big.c_str(), 5); }, [&] { dialog.ShiftFileBackward(big.c_str(), 5); });
        if (selected("rotate"))
            timePair(report, kBigFileRuns, "rotate-forward", "rotate-backward", bigFile, scratch.stateDir,
                     [&] { dialog.RotateFileForward(big.c_str(), 4096); },
                     [&] { dialog.RotateFileBackward(big.c_str(), 4096); });
        if (!sameContent(big, original))
            std::fprintf(stderr, "flip-bench: the big file did not come back\n");
        fs::remove(original);
        fs::remove(big);
    }

    if (selected("tree")) {
        std::string tree = scratch.dir + "/tree";
        std::vector<std::string> treeFiles = makeTree(tree, options.treeFiles);
        if (selected("tree-shift"))
            timePair(report, kShortRuns, "tree-shift-forward", "tree-shift-backward", treeFiles, scratch.stateDir,
                     [&] { dialog.ShiftFolderForward(tree.c_str(), 5); },
                     [&] { dialog.ShiftFolderBackward(tree.c_str(), 5); });
        if (selected("tree-rotate"))
            timePair(report, kShortRuns, "tree-rotate-forward", "tree-rotate-backward", treeFiles, scratch.stateDir,
                     [&] { dialog.RotateFolderForward(tree.c_str(), 100); },
                     [&] { dialog.RotateFolderBackward(tree.c_str(), 100); });
        fs::remove_all(tree);
    }

    if (selected("batch")) {
        std::vector<std::string> batch;
        for (int i = 0; i < options.batchFiles; ++i) {
            batch.push_back(scratch.dir + "/batch" + std::to_string(i) + ".dat");
            writeRandomFile(batch.back(), options.batchMiB << 20, static_cast<unsigned>(100 + i));
        }
        settle();
        timeCopyFloor(batch, scratch.stateDir);
        timeDurableFloor(batch, scratch.stateDir);
        runBatch(dialog, batch, 5, true);
        runBatch(dialog, batch, 5, false);
        std::vector<double> runs, floors, plainFloors;
        for (int run = 0; run < kShortRuns; ++run) {
            settle();
            plainFloors.push_back(timeCopyFloor(batch, scratch.stateDir));
            settle();
            floors.push_back(timeDurableFloor(batch, scratch.stateDir));
            settle();
            runs.push_back(runBatch(dialog, batch, 5, run % 2 == 0));
        }
        report.ratio("batch", runs, floors, plainFloors);
    }

    std::printf("peak-memory %.1f MiB above idle\n", static_cast<double>(peakMemory() - idleMemory) / (1 << 20));
    std::printf("ui-gap %.0f ms\n", longestUiGapMs());
    std::printf("worst ratio %.2f\n", report.worst());
    dialog.DestroyWindow();
    removeScratch(scratch);
    return 0;
}

// Real faults under real runs: the temp file's disk too small or full part-way, two
// programs at once on one temp file, files deleted or replaced while they are read, a
// folder removed during its walk, and unreadable files and folders among readable ones.
#include "ChildRun.h"
#include "Expected.h"
#include "Rows.h"
#include "RunTest.h"
#include "TransformTest.h"

#include "engine/RemainingCounter.h"
#include "platform/Seams.h"
#include "res/resource.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kDone = "完成";

std::string tooShortMessage(const std::string& path) { return path + "文件长度小于你所输入圈数,不处理"; }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// The four per-file transforms, each a case of its own.
struct Transform {
    const char* name;
    void (CFlipDlg::*transform)(CString, int);
};

using AFileLargerThanTheFreeRoom = RowsOf<TransformTest, Transform>;

// A sparse file larger than what the state directory's filesystem has free: each
// transform refuses it at once with the room message, and neither the file nor the
// earlier result in the temp file is touched. None ends the program.
TEST_P(AFileLargerThanTheFreeRoom, IsRefusedAtOnceAndNothingIsTouched)
{
    writeTempFile("an earlier result");
    struct statvfs fs;
    ASSERT_EQ(statvfs(stateDir().c_str(), &fs), 0);
    const off_t length = static_cast<off_t>(fs.f_bavail * fs.f_frsize) + (off_t(1) << 30);
    std::string file = makeFile("huge", "the head of it");
    ASSERT_EQ(truncate(file.c_str(), length), 0) << "a sparse file takes no room";
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);

    (dialog().*GetParam().transform)(file.c_str(), 3);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNoRoom});
    EXPECT_TRUE(counts.empty()) << "nothing was read";
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::string head(14, '\0');
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), in), head.size());
    std::fclose(in);
    EXPECT_EQ(head, "the head of it");
    EXPECT_EQ(readFile(tempFilePath()), "an earlier result");
}

const Transform kTransforms[] = {
    {"shift forward", &CFlipDlg::ShiftFileForward},
    {"shift backward", &CFlipDlg::ShiftFileBackward},
    {"rotate forward", &CFlipDlg::RotateFileForward},
    {"rotate backward", &CFlipDlg::RotateFileBackward},
};
INSTANTIATE_TEST_SUITE_P(Faults, AFileLargerThanTheFreeRoom, ::testing::ValuesIn(kTransforms), RowName());

// What happens at the path between measuring and copying back: a file deleted stays
// deleted, and a new file put in its place keeps its own content.
struct Going {
    const char* name;
    void (CFlipDlg::*transform)(CString, int);
    bool replace;
};
using AFileDeletedOrReplacedWhileItIsRead = RowsOf<TransformTest, Going>;

TEST_P(AFileDeletedOrReplacedWhileItIsRead, IsNeitherMadeAgainNorOverwritten)
{
    const Going& row = GetParam();
    const std::string content = randomBytes((3 << 20) + 11, 8);
    std::string file = makeFile("going", content);
    RemainingCounter::Reset(); // so the first count comes at once
    bool done = false;
    onCount = [&](const std::string&) {
        if (done)
            return;
        done = true;
        ::unlink(file.c_str());
        if (row.replace)
            writeFile(file, "someone else's new file");
    };
    (dialog().*row.transform)(file.c_str(), 1000);
    onCount = nullptr;
    EXPECT_TRUE(done);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(file)});
    if (row.replace) {
        EXPECT_EQ(readFile(file), "someone else's new file");
    } else {
        EXPECT_FALSE(exists(file));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AFileDeletedOrReplacedWhileItIsRead,
                         ::testing::Values(Going{"shift, deleted", &CFlipDlg::ShiftFileForward, false},
                                           Going{"shift, replaced", &CFlipDlg::ShiftFileBackward, true},
                                           Going{"rotate forward, deleted", &CFlipDlg::RotateFileForward, false},
                                           Going{"rotate forward, replaced", &CFlipDlg::RotateFileForward, true},
                                           Going{"rotate backward, deleted", &CFlipDlg::RotateFileBackward, false},
                                           Going{"rotate backward, replaced", &CFlipDlg::RotateFileBackward, true}),
                         RowName());

class FaultRunTest : public RunTest {
protected:
    void runFolder(const std::string& folder, FlipMode mode, const char* rounds, int button)
    {
        setTargets({folder}, TARGET_FOLDER);
        g_flipMode = mode;
        setRounds(rounds);
        ASSERT_TRUE(run(button));
    }
};


// The disk full part-way through a file, played by a file size limit in a child: that
// file is left as it was with the room message, and the run goes on with the others.
TEST_F(FaultRunTest, ADiskFullPartWayLeavesThatFileAndTheRunGoesOn)
{
    if (isChildScenario(currentTestName())) {
        rlimit limit{1 << 20, 1 << 20};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        runFolder(std::getenv("FLIP_TEST_FOLDER"), FLIP_MODE_DEFAULT, "5", IDC_FORWARD);
        runFolder(std::getenv("FLIP_TEST_FOLDER"), FLIP_MODE_ENHANCED, "3", IDC_FORWARD);
        return;
    }
    std::string folder = path("work");
    fs::create_directories(folder);
    const std::string big = randomBytes(3 << 20, 1), small = randomBytes(5000, 2);
    writeFile(folder + "/big", big);
    writeFile(folder + "/small", small);
    std::string log = path("boxes.log");
    ChildResult child = runChildTest(currentTestName(), {{"FLIP_CHILD_BOXES", log}, {"FLIP_TEST_FOLDER", folder}});
    EXPECT_EQ(child.status, 0) << child.errors;
    EXPECT_EQ(childBoxes(log), (std::vector<std::string>{kNoRoom, kDone, kNoRoom, kDone}));
    EXPECT_TRUE(readFile(folder + "/big") == big);
    EXPECT_TRUE(readFile(folder + "/small") == rotated(shifted(small, 5), 3));
}

// Two programs flipping different folders at once through one temp file: each waits
// for the other's file in turn, and both end with every file complete.
TEST_F(FaultRunTest, TwoProgramsAtOnceBothCompleteWithoutCorruption)
{
    using Clock = std::chrono::steady_clock; // one clock for every process of the machine
    if (isChildScenario(currentTestName())) {
        bool enhanced = std::string(std::getenv("FLIP_TEST_MODE")) == "enhanced";
        bool forward = std::string(std::getenv("FLIP_TEST_DIRECTION")) == "forward";
        // Both programs start their runs together, whatever their start-up took.
        writeFile(std::getenv("FLIP_READY_MINE"), "");
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            if (::access(std::getenv("FLIP_READY_OTHER"), F_OK) == 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        auto started = Clock::now().time_since_epoch().count();
        runFolder(std::getenv("FLIP_TEST_FOLDER"), enhanced ? FLIP_MODE_ENHANCED : FLIP_MODE_DEFAULT, enhanced ? "1000" : "5",
                  forward ? IDC_FORWARD : IDC_BACKWARD);
        writeFile(std::getenv("FLIP_RUN_TIMES"),
                  std::to_string(started) + " " + std::to_string(Clock::now().time_since_epoch().count()));
        return;
    }
    struct Program {
        std::string folder, mode, log;
        std::vector<std::pair<std::string, std::string>> files;
    } programs[] = {{path("one"), "default", path("one.log"), {}}, {path("two"), "enhanced", path("two.log"), {}}};
    for (Program& p : programs) {
        fs::create_directories(p.folder);
        for (int i = 0; i < 12; ++i) {
            size_t size = i == 0 ? (8 << 20) : i < 4 ? (1 << 20) + i : 1000 + 997 * i;
            p.files.emplace_back(p.folder + "/f" + std::to_string(i), randomBytes(size, static_cast<unsigned>(i + p.mode.size())));
            writeFile(p.files.back().first, p.files.back().second);
        }
    }
    fs::create_directories(path("shared"));
    for (const char* direction : {"forward", "backward"}) {
        SCOPED_TRACE(direction);
        std::vector<std::thread> running;
        ChildResult results[2];
        for (int i = 0; i < 2; ++i) {
            for (const std::string& file : {programs[i].log, path("ready" + std::to_string(i)), path("times" + std::to_string(i))})
                ::unlink(file.c_str());
            running.emplace_back([&, i] {
                results[i] = runChildTest(currentTestName(), {{"FLIP_CHILD_BOXES", programs[i].log},
                                                              {"FLIP_TEST_FOLDER", programs[i].folder},
                                                              {"FLIP_TEST_MODE", programs[i].mode},
                                                              {"FLIP_TEST_DIRECTION", direction},
                                                              {"FLIP_SHARED_STATE", path("shared")},
                                                              {"FLIP_READY_MINE", path("ready" + std::to_string(i))},
                                                              {"FLIP_READY_OTHER", path("ready" + std::to_string(1 - i))},
                                                              {"FLIP_RUN_TIMES", path("times" + std::to_string(i))}});
            });
        }
        for (std::thread& t : running)
            t.join();
        // The two runs were at work at the same time, so they took turns on the temp file.
        long long start[2] = {}, end[2] = {};
        for (int i = 0; i < 2; ++i)
            std::sscanf(readFile(path("times" + std::to_string(i))).c_str(), "%lld %lld", &start[i], &end[i]);
        EXPECT_LT(std::max(start[0], start[1]), std::min(end[0], end[1])) << "the runs did not overlap";
        bool forward = std::string(direction) == "forward";
        for (int i = 0; i < 2; ++i) {
            const Program& p = programs[i];
            EXPECT_EQ(results[i].status, 0) << results[i].errors;
            EXPECT_EQ(childBoxes(p.log), std::vector<std::string>{kDone}) << p.mode;
            for (const auto& [file, original] : p.files) {
                std::string expected = !forward ? original : p.mode == "default" ? shifted(original, 5) : rotated(original, 1000);
                EXPECT_TRUE(readFile(file) == expected) << file;
            }
        }
    }
}

// A folder removed while its walk is under way: removed before its own enumeration
// starts, it is reported as a folder that cannot be read; removed while its parent is
// still being walked, it is at most reported by the transform. Everything else is
// flipped, and backward brings it back.
struct Removed {
    const char* name;
    bool other;
};
using AFolderRemovedDuringTheWalk = RowsOf<FaultRunTest, Removed>;

TEST_P(AFolderRemovedDuringTheWalk, IsReportedAndTheRestIsFlipped)
{
    std::string work = path("work");
    std::string removed;
    const bool removeOther = GetParam().other;
    // The walk has entered the first of the two and is about to list it.
    platform::seams().listingFolder = [&](const std::string& folder) {
        if (!removed.empty())
            return;
        for (const char* sub : {"/sub1", "/sub2"}) {
            if (folder != work + sub + "/")
                continue;
            std::string other = work + (std::string(sub) == "/sub1" ? "/sub2" : "/sub1");
            removed = removeOther ? other : work + sub;
            fs::remove_all(removed);
        }
    };

    for (const char* sub : {"/sub1", "/sub2"}) {
        fs::create_directories(work + sub);
        writeFile(work + sub + "/inside", "inside");
    }
    writeFile(work + "/top", "top");

    runFolder(work, FLIP_MODE_DEFAULT, "2", IDC_FORWARD);

    ASSERT_FALSE(removed.empty());
    std::vector<std::string> texts = boxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kDone);
    texts.pop_back();
    if (removeOther) {
        EXPECT_TRUE(texts.empty() || texts == std::vector<std::string>{skippedMessage(removed)}) << texts.front();
    } else {
        EXPECT_EQ(texts, std::vector<std::string>{kCannotEnumerate});
    }
    EXPECT_EQ(readFile(work + "/top"), shifted("top", 2));
    for (const char* sub : {"/sub1", "/sub2"}) {
        if (work + sub != removed) {
            EXPECT_EQ(readFile(work + sub + "/inside"), shifted("inside", 2));
        }
    }
    EXPECT_FALSE(exists(removed));
}

INSTANTIATE_TEST_SUITE_P(Faults, AFolderRemovedDuringTheWalk,
                         ::testing::Values(Removed{"the folder whose line was just logged", false}, Removed{"the next folder", true}),
                         RowName());

// Unreadable files and folders among readable ones, in both modes: the readable ones
// are flipped and come back, the others keep their content and get their messages.
// What the user cannot read is another user's: a file of one's own without read
// permission has its attributes cleared like a read-only one and is flipped. Links in
// the folder to another user's file and folder are passed over without a message; that
// file chosen directly gets its message.
struct Unreadable {
    const char* name;
    FlipMode mode;
    const char* rounds;
};
using UnreadableFilesAndFolders = RowsOf<FaultRunTest, Unreadable>;

TEST_P(UnreadableFilesAndFolders, AreReportedAndTheOthersFlipped)
{
    if (geteuid() == 0 || ::access("/etc/shadow", R_OK) == 0 || ::access("/root", X_OK) == 0)
        GTEST_SKIP() << "needs a file and a folder this user cannot read";
    struct stat shadowBefore;
    ASSERT_EQ(stat("/etc/shadow", &shadowBefore), 0);
    std::string work = path("work");
    fs::create_directories(work + "/sub");
    fs::create_directories(work + "/closed");  // cannot be entered: handed on as a file
    fs::create_directories(work + "/listless"); // can be entered, not listed
    const std::string a = randomBytes(70000, 3), c = randomBytes(1 << 20, 4);
    writeFile(work + "/a", a);
    writeFile(work + "/sub/c", c);
    const std::string own = randomBytes(6000, 5);
    writeFile(work + "/own", own);
    ASSERT_EQ(symlink("/etc/shadow", (work + "/secret").c_str()), 0);
    ASSERT_EQ(symlink("/root", (work + "/foreign").c_str()), 0);
    writeFile(work + "/closed/x", "x");
    writeFile(work + "/listless/y", "y");
    ASSERT_EQ(chmod((work + "/own").c_str(), 0), 0);
    ASSERT_EQ(chmod((work + "/closed").c_str(), 0), 0);
    ASSERT_EQ(chmod((work + "/listless").c_str(), 0100), 0);

    const Unreadable& row = GetParam();
    const bool shift = row.mode == FLIP_MODE_DEFAULT;
    const int rounds = std::atoi(row.rounds);
    auto flipped = [&](const std::string& bytes) { return shift ? shifted(bytes, rounds) : rotated(bytes, rounds); };
    auto refused = [&](const std::string& path) { return shift ? skippedMessage(path) : tooShortMessage(path); };
    const std::vector<std::string> messages = {refused(work + "/closed"), kCannotEnumerate};

    runFolder(work, row.mode, row.rounds, IDC_FORWARD);
    std::vector<std::string> texts = boxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kDone);
    texts.pop_back();
    EXPECT_EQ(sorted(texts), sorted(messages));
    EXPECT_TRUE(readFile(work + "/a") == flipped(a));
    EXPECT_TRUE(readFile(work + "/sub/c") == flipped(c));
    ASSERT_EQ(chmod((work + "/own").c_str(), 0600), 0);
    EXPECT_TRUE(readFile(work + "/own") == flipped(own));
    ASSERT_EQ(chmod((work + "/own").c_str(), 0), 0);

    boxes.clear();
    setTargets({"/etc/shadow"}, TARGET_FILES);
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{refused("/etc/shadow"), kDone}));

    boxes.clear();
    if (row.mode == FLIP_MODE_DEFAULT) {
        runFolder(work, row.mode, row.rounds, IDC_BACKWARD);
    } else {
        // Backward rotation ends the program on a file it cannot read, so the
        // readable ones are restored as files.
        setTargets({work + "/a", work + "/sub/c", work + "/own"}, TARGET_FILES);
        setRounds(row.rounds);
        ASSERT_TRUE(run(IDC_BACKWARD));
    }
    EXPECT_TRUE(readFile(work + "/a") == a);
    EXPECT_TRUE(readFile(work + "/sub/c") == c);
    struct stat st;
    ASSERT_EQ(stat((work + "/own").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u) << "its mode back";
    struct stat shadowAfter;
    ASSERT_EQ(stat("/etc/shadow", &shadowAfter), 0);
    EXPECT_EQ(shadowAfter.st_mtime, shadowBefore.st_mtime);
    EXPECT_EQ(shadowAfter.st_mode, shadowBefore.st_mode);
    for (const char* locked : {"/own", "/closed", "/listless"})
        ASSERT_EQ(chmod((work + locked).c_str(), 0700), 0);
    EXPECT_EQ(readFile(work + "/own"), own);
    EXPECT_EQ(readFile(work + "/closed/x"), "x");
    EXPECT_EQ(readFile(work + "/listless/y"), "y");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableFilesAndFolders,
                         ::testing::Values(Unreadable{"default", FLIP_MODE_DEFAULT, "7"}, Unreadable{"enhanced", FLIP_MODE_ENHANCED, "5000"}),
                         RowName());

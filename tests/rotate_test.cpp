/*
 * Runs the dialog's forward and backward rotation of a file's bytes through the TransformTest
 * fixture. Each test checks the file, the temp file that keeps the last result, the counts and log
 * lines shown, and the message boxes raised. Forward by N moves the first N bytes to the end, and
 * backward by N moves the last N bytes to the front. Parameterized rows cover edge round counts,
 * files of several blocks, file modes and targets that are not plain files. Child processes stand
 * in for a full disk, a state directory that cannot be used and an unreadable file; in the last
 * three of those tests the program must end with status 0 after showing one message.
 */
#include "ChildRun.h"
#include "Expected.h"
#include "Rows.h"
#include "TransformTest.h"

#include "engine/RemainingCounter.h"

#include <chrono>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// These are the exact texts the dialog logs or shows in a box. The tests compare whole strings, so
// the expected wording lives only here.
const std::string kStartLine = "开始工作,正在处理,假如文件较大,请一定一定耐心,不可乱动";
const std::string kAllWellLine = "目前为止一切正常,请耐心等待";
const std::string kTooShort = "文件长度小于你所输入圈数,不处理";
const std::string kReadFailedEnding = "读文件出现了我意想不到的错误\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";
const std::string kForwardTempEnding = "磁盘空间不足或者你没有管理员权限\n已处理过文件可以逆向翻进行恢复";
const std::string kBackwardTempEnding = "磁盘空间不足或者你没有管理员权限\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";

// Inclusive at both ends, and empty when from < to. For example, countdown(6, 0) gives the seven
// strings "6" down to "0", one count per byte of a 7-byte copy.
std::vector<std::string> countdown(int64_t from, int64_t to)
{
    std::vector<std::string> counts;
    for (int64_t c = from; c >= to; --c)
        counts.push_back(std::to_string(c));
    return counts;
}

// The start line is logged first and the all-well line later, yet the all-well line is listed
// first, because messageLines returns the lines top down.
const std::vector<std::string> kBothLines{kAllWellLine, kStartLine}; // top down
const std::vector<std::string> kStartOnly{kStartLine};

} // namespace

class RotateTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        // With a zero interval every count reaches the box, so tests can compare whole count
        // lists. Tests that want throttled counts set their own interval after this.
        RemainingCounter::SetInterval(std::chrono::nanoseconds::zero());
    }
    void rotate(const std::string& file, int rounds, bool forward)
    {
        if (forward)
            dialog().RotateFileForward(file.c_str(), rounds);
        else
            dialog().RotateFileBackward(file.c_str(), rounds);
    }
    // Runs this test's child scenario and checks that it ended with status 0 after
    // showing exactly this message, quietly.
    void expectEnding(const std::vector<std::pair<std::string, std::string>>& environment, const std::string& message)
    {
        // The child's boxes are read back from this log, so the test can check that exactly one
        // message was shown.
        std::string log = path("boxes.log");
        // This copy leaves the caller's list unchanged while the log variable is added.
        auto all = environment;
        all.push_back({"FLIP_CHILD_BOXES", log});
        ChildResult child = runChildTest(currentTestName(), all);
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(childBoxes(log), std::vector<std::string>{message});
        EXPECT_EQ(child.errors, "");
    }
};


TEST_F(RotateTest, TheWorkedExampleGoesRoundAndBackWithItsCounts)
{
    std::string file = makeFile("seven", "ABCDEFG");
    // Forward 3 on "ABCDEFG" puts "ABC" behind "DEFG". The counts 2, 1, 0 are one per moved byte,
    // and the temp file keeps the same result.
    rotate(file, 3, true);
    EXPECT_EQ(readFile(file), "DEFGABC");
    EXPECT_EQ(readFile(tempFilePath()), "DEFGABC");
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(messageLines(), kBothLines);

    // The counts are cleared so that the backward list is compared on its own.
    counts.clear();
    // Backward 3 brings the last three bytes to the front. Its counts 3, 2, 1, 0 cover the L − N =
    // 7 − 3 = 4 bytes it copies.
    rotate(file, 3, false);
    EXPECT_EQ(readFile(file), "ABCDEFG");
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "0"}));
    // Four lines in total: the start and all-well lines of each direction.
    EXPECT_EQ(messageLines().size(), 4u);
    EXPECT_TRUE(boxes.empty());
    // The shared remaining counter must be back at zero once both runs have ended.
    EXPECT_EQ(g_remaining, 0);
}

const std::string kSeven = "ABCDEFG"; // L = 7
const std::string kEarlier = "an earlier result";

struct EdgeRound {
    const char* name;
    std::string content;
    int rounds;
    bool forward;
    std::vector<std::string> counts;
    bool refused;
    std::vector<std::string> lines;
    std::string temp; // what the temp file holds afterwards
};
using EdgeRounds = RowsOf<RotateTest, EdgeRound>;

TEST_P(EdgeRounds, KeepTheContentAndCountOnlyWhatTheCountedCopyCovers)
{
    const EdgeRound& row = GetParam();
    // Mode 0444 shows that a read-only file is handled and left read-only. The earlier temp
    // content shows whether the run wrote the temp file at all.
    std::string file = makeFile("edge", row.content, 0444);
    writeTempFile(kEarlier);
    rotate(file, row.rounds, row.forward);
    EXPECT_EQ(readFile(file), row.content) << row.name;
    EXPECT_EQ(modeOf(file), 0444u) << row.name;
    EXPECT_EQ(counts, row.counts) << row.name;
    EXPECT_EQ(messageLines(), row.lines) << row.name;
    EXPECT_EQ(boxTexts(), row.refused ? std::vector<std::string>{file + kTooShort} : std::vector<std::string>{})
        << row.name;
    EXPECT_EQ(readFile(tempFilePath()), row.temp) << row.name;
}

// Forward counts from rounds − 1 down to 0. It refuses N > L before touching the temp file, so
// kEarlier stays and only the start line is logged. Backward counts from L − N − 1 for at most L
// values, so N = −2 gives 8 down to 2. It refuses N > L only after its temp copy, so the temp file
// holds the content and both lines appear.
INSTANTIATE_TEST_SUITE_P(Rotate, EdgeRounds,
                         ::testing::Values(EdgeRound{"N = L forward", kSeven, 7, true, countdown(6, 0), false, kBothLines, kSeven},
                                           EdgeRound{"N = L backward", kSeven, 7, false, {}, false, kBothLines, kSeven},
                                           EdgeRound{"N = 0 forward", kSeven, 0, true, {}, false, kBothLines, kSeven},
                                           EdgeRound{"N = 0 backward", kSeven, 0, false, countdown(6, 0), false, kBothLines, kSeven},
                                           EdgeRound{"N = L + 1 forward", kSeven, 8, true, {}, true, kStartOnly, kEarlier},
                                           EdgeRound{"N = L + 1 backward", kSeven, 8, false, {}, true, kBothLines, kSeven},
                                           EdgeRound{"negative forward", kSeven, -2, true, {}, false, kBothLines, kSeven},
                                           EdgeRound{"negative backward", kSeven, -2, false, countdown(8, 2), false, kBothLines, kSeven},
                                           EdgeRound{"empty, 0 forward", "", 0, true, {}, false, kBothLines, ""},
                                           EdgeRound{"empty, 0 backward", "", 0, false, {}, false, kBothLines, ""},
                                           EdgeRound{"empty, 1 forward", "", 1, true, {}, true, kStartOnly, kEarlier},
                                           EdgeRound{"empty, 1 backward", "", 1, false, {}, true, kBothLines, ""}),
                         RowName());

struct Rounds {
    const char* name;
    int rounds;
};
using ForwardThenBackward = RowsOf<RotateTest, Rounds>;

TEST_P(ForwardThenBackward, GivesTheFileBackOverManyBlocks)
{
    // 5 << 19 is 2.5 MiB, and the extra 11 bytes leave the last block partial.
    const int64_t length = (5 << 19) + 11; // two and a half blocks
    const std::string content = randomBytes(length, 11);
    const int rounds = GetParam().rounds;
    std::string file = makeFile("random.bin", content);
    // A 33 ms interval throttles the counts, so only the final "0" is checked.
    RemainingCounter::SetInterval(std::chrono::milliseconds(33));
    rotate(file, rounds, true);
    std::string forward = readFile(file);
    // The rows put the split at 1, at 4096, just past the first block, and one byte before the
    // end.
    EXPECT_TRUE(forward == content.substr(rounds) + content.substr(0, rounds)) << rounds;
    rotate(file, rounds, false);
    EXPECT_TRUE(readFile(file) == content) << rounds;
    // The counts vector still holds the forward run's counts too, so back() is the backward run's
    // last count.
    EXPECT_EQ(counts.back(), "0") << rounds;
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rotate, ForwardThenBackward,
                         ::testing::Values(Rounds{"one", 1}, Rounds{"4096", 4096}, Rounds{"a block and 3", (1 << 20) + 3},
                                           Rounds{"the length less one", (5 << 19) + 10}),
                         RowName());

struct Mode {
    const char* name;
    mode_t mode;
};
using AReadOnlyHiddenFile = RowsOf<RotateTest, Mode>;

TEST_P(AReadOnlyHiddenFile, IsRotatedAndGetsItsExactModeBack)
{
    const mode_t mode = GetParam().mode;
    // The dot-named file and the modes 0400 and 0751 check that the exact mode, execute bits
    // included, comes back after each direction.
    std::string file = makeFile(".hidden", "abcdef", mode);
    rotate(file, 2, true);
    EXPECT_EQ(readFile(file), "cdefab") << std::oct << mode;
    EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
    rotate(file, 2, false);
    EXPECT_EQ(readFile(file), "abcdef") << std::oct << mode;
    EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rotate, AReadOnlyHiddenFile, ::testing::Values(Mode{"0444", 0444}, Mode{"0400", 0400}, Mode{"0751", 0751}),
                         RowName());

// Where the thing to rotate is: a name in the test's folder (made by makeNonPlainFiles),
// an absolute path, or the temp file.
struct NoPlainFile {
    const char* name;
    const char* where;
};
using WhatIsNoPlainFile = RowsOf<RotateTest, NoPlainFile>;

TEST_P(WhatIsNoPlainFile, IsRefusedLikeAShortOneInBothDirections)
{
    const std::string earlier = "the last result";
    writeTempFile(earlier);
    NonPlainFiles made;
    makeNonPlainFiles(made);
    const char* where = GetParam().where;
    // "temp" picks the temp file, an absolute path is used as it stands, and any other name is
    // looked up in the test's folder.
    const std::string target = std::string(where) == "temp" ? tempFilePath() : where[0] == '/' ? where : path(where);

    // Rounds 0 and −3 are counts that a plain 7-byte file accepts in the edge rows. The box
    // therefore comes from the target's kind, not from its length.
    for (bool forward : {true, false}) {
        for (int rounds : {0, -3}) {
            // The temp file is made private whenever a transform opens it.
            mode_t mode = target == tempFilePath() ? 0600 : modeOf(target);
            // The boxes are cleared so each of the four runs must show exactly one box.
            boxes.clear();
            rotate(target, rounds, forward);
            EXPECT_EQ(boxTexts(), std::vector<std::string>{target + kTooShort}) << target << forward << rounds;
            EXPECT_EQ(modeOf(target), mode) << target;
            EXPECT_EQ(readFile(tempFilePath()), earlier) << target << ": the temp file is not touched";
        }
    }
    // None of the four refused runs may show a count.
    EXPECT_TRUE(counts.empty());
}

INSTANTIATE_TEST_SUITE_P(Rotate, WhatIsNoPlainFile,
                         ::testing::Values(NoPlainFile{"a folder", "folder"}, NoPlainFile{"a FIFO", "fifo"},
                                           NoPlainFile{"a socket", "socket"}, NoPlainFile{"a device", "/dev/null"},
                                           NoPlainFile{"the temp file itself", "temp"}),
                         RowName());

// Rotation reads only, so such a file gets as far as the copy back, which cannot open
// it: it is skipped like a file another program holds, and the next file goes on.
TEST_F(RotateTest, AFileThatCanBeReadButNotReplacedKeepsItsContentAndIsSkipped)
{
    const std::string target = "/etc/passwd";
    // The run needs a copy back that fails. A writable /etc/passwd would really be rotated, so the
    // test is skipped then.
    if (access(target.c_str(), W_OK) == 0)
        GTEST_SKIP() << "needs a file this user can read but not write";
    const std::string before = readFile(target);
    rotate(target, 1, true);
    EXPECT_EQ(readFile(target), before);
    // The temp file holds the file rotated by one byte even though the copy back could not happen.
    EXPECT_EQ(readFile(tempFilePath()), before.substr(1) + before.substr(0, 1));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(target)});

    // A second file is rotated after the skip to prove that the failed copy back left nothing in
    // the way.
    std::string next = makeFile("next", "ABC");
    boxes.clear();
    rotate(next, 1, true);
    EXPECT_EQ(readFile(next), "BCA");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RotateTest, AFileThatChangesWhileItIsReadIsSkippedAndNotOverwritten)
{
    // Forward measures the file before this line and reads it after.
    std::string file = makeFile("changing", "ABCDEFG");
    // The hook fires on the all-well line, which falls between measuring and reading, and grows
    // the file from 7 to 10 bytes.
    onLogLine = [&](const std::string& line) {
        if (line == kAllWellLine)
            writeFile(file, "ABCDEFGHIJ");
    };
    rotate(file, 3, true);
    onLogLine = nullptr;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(file)});
    // The grown content stays because the rotated copy is not written back.
    EXPECT_EQ(readFile(file), "ABCDEFGHIJ");

    // Backward's second pass reads a measured number of bytes; the file grows under it
    // once its first block is in (a fresh box shows that block's count at once).
    RemainingCounter::Reset();
    // 2 MiB + 5 bytes span three blocks, so the growth happens while blocks remain to be read.
    const std::string content = randomBytes((2 << 20) + 5, 2);
    file = makeFile("growing", content);
    boxes.clear();
    bool grown = false;
    onCount = [&](const std::string&) {
        // std::exchange returns the old flag and sets it to true, so only the first count appends
        // "more".
        if (!std::exchange(grown, true)) {
            std::FILE* out = std::fopen(file.c_str(), "ab");
            std::fputs("more", out);
            std::fclose(out);
        }
    };
    rotate(file, 3, false);
    onCount = nullptr;
    EXPECT_TRUE(grown);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(file)});
    // The file ends as the original plus the appended bytes, with nothing copied back over it.
    EXPECT_TRUE(readFile(file) == content + "more");
}

// A file size limit in a child process stands in for a full disk: a 4 GiB sparse file
// is measured whole (a length cut to 32 bits would read 16 and refuse 20 rounds), the
// temp file cannot take it, and the file keeps its content and length.
TEST_F(RotateTest, AFileOver4GiBIsRotatedByItsWholeLengthAndAFullDiskLeavesIt)
{
    const int64_t length = (int64_t(1) << 32) + 16;
    if (isChildScenario(currentTestName())) {
        // A 1 MiB size limit lies far below the file's length, so writing the temp file fails
        // partway.
        rlimit limit{1 << 20, 1 << 20};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        RemainingCounter::SetInterval(std::chrono::milliseconds(33));
        // The child runs both directions on the same file, and each gives one kNoRoom box.
        rotate(env("FLIP_TEST_FILE"), 20, true);
        rotate(env("FLIP_TEST_FILE"), 20, false);
        return;
    }
    std::string file = makeFile("sparse", "sixteen bytes...");
    // truncate makes the file sparse, so 4 GiB + 16 bytes take almost no disk space.
    ASSERT_EQ(truncate(file.c_str(), length), 0);
    // The file is made read-only so the test can check that its mode comes back after both
    // failures.
    chmod(file.c_str(), 0444);
    std::string log = path("boxes.log");
    ChildResult child = runChildTest(currentTestName(), {{"FLIP_CHILD_BOXES", log}, {"FLIP_TEST_FILE", file}});
    EXPECT_EQ(child.status, 0) << child.errors;
    EXPECT_EQ(childBoxes(log), (std::vector<std::string>{kNoRoom, kNoRoom}));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    std::string head(16, '\0');
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_EQ(std::fread(head.data(), 1, 16, in), 16u);
    std::fclose(in);
    EXPECT_EQ(head, "sixteen bytes...");
}

// The fatal endings: each in a child process, which must end with status 0 after its
// one message, leaving the file as it was with its mode back.
TEST_F(RotateTest, WithoutATempFileForwardEndsTheProgram)
{
    if (isChildScenario(currentTestName())) {
        // XDG_STATE_HOME is pointed at a path below a plain file, so the state directory cannot be
        // made and there is no temp file.
        setenv("XDG_STATE_HOME", env("FLIP_TEST_STATE").c_str(), 1);
        rotate(env("FLIP_TEST_FILE"), 2, true);
        // This line is reached only if the rotation returned instead of ending the process.
        ADD_FAILURE() << "the program went on";
        return;
    }
    std::string file = makeFile("kept", "ABCDEFG", 0444);
    writeFile(path("plain"), "");
    expectEnding({{"FLIP_TEST_FILE", file}, {"FLIP_TEST_STATE", path("plain/state")}}, kForwardTempEnding);
    EXPECT_EQ(readFile(file), "ABCDEFG");
    EXPECT_EQ(modeOf(file), 0444u);
}

TEST_F(RotateTest, WithoutATempFileBackwardEndsTheProgramFromARunsWorker)
{
    if (isChildScenario(currentTestName())) {
        setenv("XDG_STATE_HOME", env("FLIP_TEST_STATE").c_str(), 1);
        // The worker is detached and the main thread pumps messages forever. The ending can
        // therefore only come from the worker thread.
        std::thread worker([this] { rotate(env("FLIP_TEST_FILE"), 2, false); });
        worker.detach();
        pumpUntil([] { return false; });
        ADD_FAILURE() << "the program went on";
        return;
    }
    std::string file = makeFile("kept", "ABCDEFG", 0444);
    mkdir(path("state").c_str(), 0755);
    mkdir(path("state/flip").c_str(), 0500); // there, but not writable
    expectEnding({{"FLIP_TEST_FILE", file}, {"FLIP_TEST_STATE", path("state")}}, kBackwardTempEnding);
    EXPECT_EQ(readFile(file), "ABCDEFG");
    EXPECT_EQ(modeOf(file), 0444u);
}

TEST_F(RotateTest, AFileThatCannotBeReadEndsTheProgramInBothDirections)
{
    if (isChildScenario(currentTestName())) {
        bool forward = env("FLIP_TEST_FORWARD") == "1";
        // Forward refuses an unmeasurable file unless the rounds are negative.
        rotate(env("FLIP_TEST_FILE"), forward ? -1 : 2, forward);
        ADD_FAILURE() << "the program went on";
        return;
    }
    std::string folder = path("closed");
    // The file is made while the folder is open. Taking all permissions from the folder then
    // leaves the file impossible to open.
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/kept";
    writeFile(file, "ABCDEFG");
    for (const char* forward : {"1", "0"}) {
        // The folder is closed before each child and opened again after it, so the file's content
        // can be checked between the two directions.
        chmod(folder.c_str(), 0);
        expectEnding({{"FLIP_TEST_FILE", file}, {"FLIP_TEST_FORWARD", forward}}, kReadFailedEnding);
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(readFile(file), "ABCDEFG");
        ::unlink(path("boxes.log").c_str());
    }
}

/*
 * Runs the dialog's byte shift on files and folders. Each test checks how every byte changes, the
 * count box, the temp file and its lock, and the boxes shown. Forward adds the rounds reduced
 * modulo 12 to each byte and keeps the low eight bits, and backward subtracts them. Parameterized
 * rows cover the byte arithmetic, round trips over several blocks, file modes, targets that cannot
 * be rewritten in place, unusable state directories and files that change while they are read. The
 * helper tempFileIsFree probes the temp file with flock to show that the lock is held for a whole
 * shift and across a folder walk. Child processes with a file size limit stand in for a full disk.
 */
#include "ChildRun.h"
#include "Expected.h"
#include "QtInput.h"
#include "Rows.h"
#include "TransformTest.h"

#include "engine/RemainingCounter.h"
#include "platform/crt.h"
#include "res/resource.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Each int is narrowed to char, so bytes such as 0xFE can be written as numbers.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

class ShiftTest : public TransformTest {
protected:
    void shift(const std::string& file, int rounds, bool forward)
    {
        if (forward)
            dialog().ShiftFileForward(file.c_str(), rounds);
        else
            dialog().ShiftFileBackward(file.c_str(), rounds);
    }
};


// 0x00 and 0xFE/0xFF sit at both ends of the byte range, so the rows show the wrap in both
// directions.
const std::string kInput = bytes({0x00, 0x41, 0xFE, 0xFF});

struct ByteShift {
    const char* name;
    int rounds;
    bool forward;
    std::string expected;
};
using EveryByteMoves = RowsOf<ShiftTest, ByteShift>;

// For example, 5 forward turns 0xFE into 0xFE + 5 = 0x103, whose low eight bits are 0x03.
TEST_P(EveryByteMoves, ByTheRoundsModulo12KeepingTheLowEightBits)
{
    const ByteShift& row = GetParam();
    std::string file = makeFile("bytes", kInput);
    shift(file, row.rounds, row.forward);
    EXPECT_EQ(readFile(file), row.expected) << row.name;
    EXPECT_EQ(readFile(tempFilePath()), row.expected) << row.name << ": the temp file keeps the result";
    // m_fileLength must be back at 0 once the shift has ended.
    EXPECT_EQ(dialog().m_fileLength, 0) << row.name;
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(messageLines().empty()) << "the byte shift logs nothing";
}

// 13 leaves 1, so 0x41 becomes 0x42. −13 leaves −1 with its sign kept, so 0x00 becomes 0xFF. 11
// backward subtracts 11 (0x41 − 11 = 0x36) rather than adding 1.
INSTANTIATE_TEST_SUITE_P(
    Shift, EveryByteMoves,
    ::testing::Values(ByteShift{"5 forward", 5, true, bytes({0x05, 0x46, 0x03, 0x04})},
                      ByteShift{"5 backward", 5, false, bytes({0xFB, 0x3C, 0xF9, 0xFA})},
                      ByteShift{"minus 1 forward lowers by one", -1, true, bytes({0xFF, 0x40, 0xFD, 0xFE})},
                      ByteShift{"13 forward is 1", 13, true, bytes({0x01, 0x42, 0xFF, 0x00})},
                      ByteShift{"0 changes nothing", 0, true, kInput}, ByteShift{"12 changes nothing", 12, true, kInput},
                      ByteShift{"minus 13 forward is minus 1", -13, true, bytes({0xFF, 0x40, 0xFD, 0xFE})},
                      ByteShift{"11 backward is not minus 1 forward undone", 11, false, bytes({0xF5, 0x36, 0xF3, 0xF4})}),
    RowName());

TEST_F(ShiftTest, BackwardUndoesForward)
{
    // The file starts as the 5-forward result of kInput, and subtracting 5 must give kInput back.
    std::string file = makeFile("back", bytes({0x05, 0x46, 0x03, 0x04}));
    shift(file, 5, false);
    EXPECT_EQ(readFile(file), kInput);
    EXPECT_TRUE(boxes.empty());
}

struct RoundTrip {
    const char* name;
    int forward, backward;
};
using ForwardThenBackward = RowsOf<ShiftTest, RoundTrip>;

TEST_P(ForwardThenBackward, GivesTheFileBackOverManyBlocks)
{
    const RoundTrip& row = GetParam();
    // 3 MiB + 17 bytes span four blocks, the last one partial.
    const std::string content = randomBytes((3 << 20) + 17, 7);
    std::string file = makeFile("random.bin", content);
    shift(file, row.forward, true);
    // No row's net amount is a multiple of 12 (1000003 mod 12 = 7), so the forward run must change
    // the file.
    EXPECT_NE(readFile(file), content) << row.forward;
    shift(file, row.backward, false);
    EXPECT_TRUE(readFile(file) == content) << row.forward << " then " << row.backward;
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Shift, ForwardThenBackward,
                         ::testing::Values(RoundTrip{"5 then 5", 5, 5}, RoundTrip{"minus 7 then minus 7", -7, -7},
                                           RoundTrip{"13 then 1", 13, 1}, RoundTrip{"minus 1 then minus 13", -1, -13},
                                           RoundTrip{"1000003 then 1000003", 1000003, 1000003}),
                         RowName());

TEST_F(ShiftTest, AnEmptyFileStaysEmptyAndShowsNoCount)
{
    std::string file = makeFile("empty", "");
    // The box is preset to "7" to show that an empty file writes no count, not even "0".
    dialog().m_remainingEdit.SetWindowText("7");
    counts.clear();
    shift(file, 5, true);
    shift(file, 5, false);
    EXPECT_EQ(readFile(file), "");
    EXPECT_EQ(readFile(tempFilePath()), "");
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(controlText(IDC_REMAINING), "7");
    EXPECT_EQ(g_remaining, 0);
    EXPECT_EQ(dialog().m_fileLength, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShiftTest, TheCountsAreTheByteByByteCountsEndingAtZero)
{
    // ShowRemaining writes its value into the box as text.
    dialog().ShowRemaining(0);
    EXPECT_EQ(controlText(IDC_REMAINING), "0");

    RemainingCounter::SetInterval(std::chrono::nanoseconds::zero());
    counts.clear();
    // Four bytes give one count each, 3 down to 0. This holds even though 12 rounds leave every
    // byte as it was.
    shift(makeFile("four", "abcd"), 12, true);
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "0"}));

    // Throttled, a big file shows fewer counts, each one of the same countdown; a fresh
    // box shows the first one at once.
    RemainingCounter::Reset();
    const int64_t length = (5 << 20) + 3;
    counts.clear();
    shift(makeFile("big", randomBytes(length)), 3, true);
    ASSERT_FALSE(counts.empty());
    EXPECT_LT(counts.size(), 1000u) << "refreshed now and then, not once per byte";
    // Each count must lie in [0, length) and be strictly below the one before, so the counts are
    // samples of a single countdown.
    for (size_t i = 0; i < counts.size(); ++i) {
        int64_t count = std::stoll(counts[i]);
        EXPECT_TRUE(count >= 0 && count < length) << counts[i];
        if (i > 0) {
            EXPECT_LT(count, std::stoll(counts[i - 1]));
        }
    }
    EXPECT_EQ(counts.back(), "0");
    EXPECT_EQ(controlText(IDC_REMAINING), "0");
    EXPECT_EQ(g_remaining, 0);
}

// The box is editable: after the user typed into it, the next count shows again, also
// one equal to the count it showed before.
TEST_F(ShiftTest, TheBoxShowsTheCountAlsoAfterTheUserTypedIntoIt)
{
    shift(makeFile("first", "abc"), 1, true);
    ASSERT_EQ(controlText(IDC_REMAINING), "0");
    ::SetFocus(dialog().m_remainingEdit.m_hWnd);
    ASSERT_TRUE(pumpUntil([this] { return focusedWindow() == dialog().m_remainingEdit.m_hWnd; }));
    typeText("42");
    // The typed "42" lands after the "0" the box already showed.
    ASSERT_EQ(controlText(IDC_REMAINING), "042");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a person's pause, longer than a refresh
    const std::string tree = path("tree");
    // Three one-line files in a folder give the walk more than one file to shift.
    std::filesystem::create_directories(tree);
    for (const char* name : {"/one", "/two", "/three"})
        writeFile(tree + name, "abc");
    counts.clear();

    dialog().ShiftFolderForward(tree.c_str(), 1);

    // Only the final "0" is expected. The box must show it even though it showed "0" before the
    // typing.
    EXPECT_EQ(counts, std::vector<std::string>{"0"});
    EXPECT_EQ(controlText(IDC_REMAINING), "0");
}

struct Mode {
    const char* name;
    mode_t mode;
};
using AReadOnlyHiddenFile = RowsOf<ShiftTest, Mode>;

TEST_P(AReadOnlyHiddenFile, IsShiftedAndGetsItsExactModeBack)
{
    const mode_t mode = GetParam().mode;
    // 0604 adds a mode with read for others but not for the group.
    std::string file = makeFile(".hidden", "abc", mode);
    shift(file, 1, true);
    EXPECT_EQ(readFile(file), "bcd") << std::oct << mode;
    EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Shift, AReadOnlyHiddenFile,
                         ::testing::Values(Mode{"0444", 0444}, Mode{"0400", 0400}, Mode{"0751", 0751}, Mode{"0604", 0604}),
                         RowName());

// Where the thing to flip is: a name in the test's folder (made by makeNonPlainFiles),
// an absolute path, or the temp file.
struct NotRewritable {
    const char* name;
    const char* where;
};
using WhatCannotBeRewrittenInPlace = RowsOf<ShiftTest, NotRewritable>;

TEST_P(WhatCannotBeRewrittenInPlace, IsSkippedWithItsPathAndKeepsItsMode)
{
    const NotRewritable& row = GetParam();
    const std::string earlier = "the last result";
    writeTempFile(earlier);
    NonPlainFiles made;
    makeNonPlainFiles(made);
    // "temp" picks the temp file, an absolute path is used as it stands, and any other name is
    // looked up in the test's folder.
    const std::string target = std::string(row.where) == "temp" ? tempFilePath() : row.where[0] == '/' ? row.where : path(row.where);
    if (target == "/etc/passwd" && access("/etc/passwd", W_OK) == 0)
        GTEST_SKIP() << "only a reader may run this row: it must never be able to write";

    mode_t mode = modeOf(target);
    struct stat st;
    stat(target.c_str(), &st);
    const bool regular = S_ISREG(st.st_mode);
    // Only a regular file's content is read and compared. The folder, FIFO, socket and device are
    // left unread.
    std::string before = regular ? readFile(target) : "";
    // The temp file is made private whenever a transform opens it.
    if (target == tempFilePath())
        mode = 0600;
    // Each direction runs once, and the mode is checked after each.
    for (bool forward : {true, false}) {
        shift(target, 5, forward);
        EXPECT_EQ(modeOf(target), mode) << row.name;
    }
    // One box per direction, each naming the target and using the exclamation icon.
    EXPECT_EQ(boxes.size(), 2u) << row.name;
    for (const RecordedBox& box : boxes) {
        EXPECT_EQ(box.text, skippedMessage(target)) << row.name;
        EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
    if (regular) {
        EXPECT_EQ(readFile(target), before) << row.name;
    }
    // When the target is the temp file itself, its content is not compared with the earlier
    // result.
    if (target != tempFilePath()) {
        EXPECT_EQ(readFile(tempFilePath()), earlier) << row.name << ": the temp file is not touched";
    }
    EXPECT_TRUE(counts.empty());
}

INSTANTIATE_TEST_SUITE_P(Shift, WhatCannotBeRewrittenInPlace,
                         ::testing::Values(NotRewritable{"a folder", "folder"}, NotRewritable{"a FIFO", "fifo"},
                                           NotRewritable{"a socket", "socket"}, NotRewritable{"a device", "/dev/null"},
                                           NotRewritable{"a file of someone else's, readable only", "/etc/passwd"},
                                           NotRewritable{"the temp file itself", "temp"}),
                         RowName());

struct UnusableState {
    const char* name;
    bool belowAPlainFile; // else there but not writable
};
using WithoutAUsableStateDirectory = RowsOf<ShiftTest, UnusableState>;

TEST_P(WithoutAUsableStateDirectory, TheFileIsLeftAsItWas)
{
    const UnusableState& row = GetParam();
    // Below a plain file the state directory cannot be made. Otherwise it is made with mode 0500,
    // so it exists but cannot be written.
    if (row.belowAPlainFile) {
        writeFile(path("plain"), "");
        setenv("XDG_STATE_HOME", path("plain/state").c_str(), 1);
    } else {
        setenv("XDG_STATE_HOME", path("state").c_str(), 1);
        mkdir(path("state").c_str(), 0755);
        mkdir(stateDir().c_str(), 0500);
    }
    std::string file = makeFile("kept", "abc", 0444);
    shift(file, 1, true);
    // This runs in the test's own process, so the shift must return after its one kNoRoom box.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNoRoom}) << row.name;
    EXPECT_EQ(readFile(file), "abc") << row.name;
    EXPECT_EQ(modeOf(file), 0444u) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Shift, WithoutAUsableStateDirectory,
                         ::testing::Values(UnusableState{"the state directory cannot be made", true},
                                           UnusableState{"the state directory cannot be written", false}),
                         RowName());

struct Change {
    const char* name;
    bool lengthened; // else shortened
};
using AFileThatChangesWhileItIsRead = RowsOf<ShiftTest, Change>;

TEST_P(AFileThatChangesWhileItIsRead, IsSkippedAndNotOverwritten)
{
    const Change& row = GetParam();
    const std::string content = randomBytes((3 << 20) + 9, 3);
    // Shortening cuts the file to 1 MiB + 5 bytes, which lies inside its second block.
    const std::string after = row.lengthened ? content + "more" : content.substr(0, (1 << 20) + 5);
    std::string file = makeFile("changing", content);
    RemainingCounter::Reset(); // so the first block's count comes at once
    bool changed = false;
    // The file is changed at the first count only. changed is set on every call, so later counts
    // leave the file alone.
    onCount = [&](const std::string&) {
        if (!changed) {
            if (row.lengthened) {
                std::FILE* s = std::fopen(file.c_str(), "ab");
                std::fputs("more", s);
                std::fclose(s);
            } else {
                truncate(file.c_str(), (1 << 20) + 5);
            }
        }
        changed = true;
    };
    shift(file, 5, true);
    onCount = nullptr;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(file)}) << row.name;
    EXPECT_TRUE(readFile(file) == after) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Shift, AFileThatChangesWhileItIsRead,
                         ::testing::Values(Change{"shortened", false}, Change{"lengthened", true}), RowName());

// Whether another program could take the temp file's lock now (or make the file).
bool tempFileIsFree(const std::string& tempPath)
{
    // A missing file counts as free, since another program could make it; any other open error
    // counts as not free.
    int fd = open(tempPath.c_str(), O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    // A nonblocking exclusive flock fails while the shift holds its lock through another
    // descriptor. Closing fd drops any lock this probe took.
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST_F(ShiftTest, TheTempFileIsLockedUntilTheResultIsBack)
{
    // 3 MiB gives several counts at which to probe.
    std::string file = makeFile("locked", randomBytes(3 << 20));
    int probes = 0, refused = 0;
    onCount = [&](const std::string&) {
        ++probes;
        refused += !tempFileIsFree(tempFilePath());
    };
    shift(file, 1, true);
    onCount = nullptr;
    EXPECT_GT(probes, 0);
    // Every probe must have found the lock taken.
    EXPECT_EQ(refused, probes);
    EXPECT_TRUE(tempFileIsFree(tempFilePath())) << "released afterwards";
}

// A folder walk keeps the lock from one file to the next, and lets it go at its end.
TEST_F(ShiftTest, AWalkHoldsTheTempFileFromFileToFile)
{
    const std::string tree = path("tree");
    for (const char* sub : {"/one", "/two"}) {
        std::filesystem::create_directories(tree + sub);
        writeFile(tree + sub + "/file", "file");
    }
    // Whichever folder comes second, the first one's file is done by its line.
    std::vector<bool> lockedAtFolderLines;
    // Only the lines that name one of the two subfolders are probed. The first comes before any
    // file is shifted and finds the lock free. The second comes after the first file and finds the
    // lock still held.
    onLogLine = [&](const std::string& line) {
        if (line.find("/one/") != std::string::npos || line.find("/two/") != std::string::npos)
            lockedAtFolderLines.push_back(!tempFileIsFree(tempFilePath()));
    };
    dialog().ShiftFolderForward(tree.c_str(), 1);
    onLogLine = nullptr;
    // Each byte of "file" goes up by one, giving "gjmf".
    EXPECT_EQ(readFile(tree + "/one/file"), "gjmf");
    EXPECT_EQ(readFile(tree + "/two/file"), "gjmf");
    EXPECT_EQ(lockedAtFolderLines, (std::vector<bool>{false, true}));
    EXPECT_TRUE(tempFileIsFree(tempFilePath())) << "released afterwards";
}

// A full disk, played by a file size limit in a child process: the temp file cannot be
// written completely, so nothing is copied back.
TEST_F(ShiftTest, AShortWriteIntoTheTempFileLeavesTheFileAsItWas)
{
    if (isChildScenario(currentTestName())) {
        // A 256 KiB limit stops the temp file well short of the file's 1 MiB + 3 bytes.
        rlimit limit{256 << 10, 256 << 10};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        shift(env("FLIP_TEST_FILE"), 5, true);
        return;
    }
    const std::string content = randomBytes((1 << 20) + 3, 5);
    std::string file = makeFile("big", content, 0444);
    std::string log = path("boxes.log");
    ChildResult child = runChildTest(currentTestName(), {{"FLIP_CHILD_BOXES", log}, {"FLIP_TEST_FILE", file}});
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.errors;
    EXPECT_EQ(childBoxes(log), std::vector<std::string>{kNoRoom});
    // Nothing is copied back, so the content and the 0444 mode stay as they were.
    EXPECT_TRUE(readFile(file) == content);
    EXPECT_EQ(modeOf(file), 0444u);
}

// A sparse file over 4 GiB under the same limit: measured whole, it fails on the temp
// file's room, not on a length cut to 32 bits, and keeps its length.
TEST_F(ShiftTest, AFileOver4GiBIsMeasuredWithItsWholeLength)
{
    const int64_t length = (int64_t(1) << 32) + 16;
    if (isChildScenario(currentTestName())) {
        rlimit limit{1 << 20, 1 << 20};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        shift(env("FLIP_TEST_FILE"), 5, true);
        // Inside the child, m_fileLength must hold the full 64-bit length, not 16, a value cut to
        // 32 bits would give, after the failed run.
        EXPECT_EQ(dialog().m_fileLength, length);
        return;
    }
    std::string file = makeFile("sparse", "sixteen bytes...");
    // truncate makes the file sparse at 4 GiB + 16 bytes, with its first 16 bytes kept.
    ASSERT_EQ(truncate(file.c_str(), length), 0);
    std::string log = path("boxes.log");
    ChildResult child = runChildTest(currentTestName(), {{"FLIP_CHILD_BOXES", log}, {"FLIP_TEST_FILE", file}});
    EXPECT_EQ(child.status, 0) << child.errors;
    EXPECT_EQ(childBoxes(log), std::vector<std::string>{kNoRoom});
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length);
    std::string head(16, '\0');
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_EQ(std::fread(head.data(), 1, 16, in), 16u);
    std::fclose(in);
    EXPECT_EQ(head, "sixteen bytes...");
}

// A program killed while it copies a result back: the record it leaves, the next start
// that finishes the copy, a program already running that finishes it before using the
// temp file, and a temp file that does not match its record. Then real kills: one
// during the copy back, and fifty at random moments of whole folder runs.
#include "ChildRun.h"
#include "Expected.h"
#include "LoopFilesystem.h"
#include "Rows.h"
#include "RunTest.h"
#include "TransformTest.h"

#include "engine/Checksum.h"
#include "engine/Recovery.h"
#include "engine/TempFileHold.h"
#include "res/resource.h"
#include "ui/FlipApp.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <random>
#include <tuple>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

uint64_t checksumOf(const std::string& bytes) { return Checksum::Of(bytes.data(), bytes.size()); }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string completedLine(const std::string& target) { return "上次中断的文件" + target + "已恢复完整"; }

// A disk of the tests' own, made before they drop to their user, whose image they may
// read: what a power cut would leave of a file is what its blocks hold there.
std::unique_ptr<LoopFilesystem> g_disk = [] {
    auto disk = std::make_unique<LoopFilesystem>("ext4", 32);
    if (disk->ok())
        LoopFilesystem::giveToTestUser(disk->image());
    return disk;
}();

// The file's bytes as the disk under it holds them, found through its extents (without
// syncing it first); empty when it has no blocks there yet.
std::string onTheDisk(const std::string& path, size_t size)
{
    constexpr unsigned kExtents = 32;
    alignas(fiemap) unsigned char buffer[sizeof(fiemap) + kExtents * sizeof(fiemap_extent)] = {};
    fiemap* map = reinterpret_cast<fiemap*>(buffer);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = kExtents;
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int image = ::open(g_disk->image().c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes(size, '\0');
    bool read = file >= 0 && image >= 0 && ::ioctl(file, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0;
    for (unsigned i = 0; read && i < map->fm_mapped_extents; ++i) {
        const fiemap_extent& extent = map->fm_extents[i];
        if (extent.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC) || extent.fe_logical >= size)
            continue;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(extent.fe_length, size - extent.fe_logical));
        read = ::pread(image, bytes.data() + extent.fe_logical, want, static_cast<off_t>(extent.fe_physical)) ==
               static_cast<ssize_t>(want);
    }
    ::close(file);
    ::close(image);
    return read ? bytes : std::string();
}

} // namespace

class RecoveryTest : public TransformTest {
protected:
    std::string recordPath() const { return stateDir() + "/wintemp.rec"; }
    bool pending() const { return ReadRecord(recordPath()).has_value(); }

    // What a program killed half-way through copying newContent over target leaves:
    // the complete result in the temp file, its record, the target half written with
    // its attribute word cleared.
    void leaveInterruptedCopy(const std::string& target, const std::string& oldContent, const std::string& newContent,
                              mode_t mode)
    {
        makeFile(fs::path(target).filename().string(), oldContent, mode);
        DWORD saved = GetFileAttributesA(target.c_str());
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        writeTempFile(newContent);
        crt::FileIdentity identity;
        ASSERT_TRUE(crt::fileIdentity(target.c_str(), &identity));
        const uint8_t add = newContent.empty() ? 0 : static_cast<uint8_t>(oldContent[0] - newContent[0]);
        ASSERT_TRUE(WriteRecord(recordPath(), {target, static_cast<int64_t>(newContent.size()), checksumOf(newContent),
                                               saved, identity.device, identity.inode, identity.birth,
                                               identity.modified, identity.changed, {0, add}}));
        std::string half = newContent.substr(0, newContent.size() / 2) + oldContent.substr(newContent.size() / 2);
        writeFile(target, half);
    }

    // A fresh start of the program: a new main dialog, initialised as start-up does it.
    std::vector<std::string> startAgain()
    {
        CFlipDlg fresh;
        EXPECT_TRUE(fresh.Create(IDD_MAIN));
        std::vector<std::string> lines;
        for (int i = 0; i < fresh.m_messageList.GetCount(); ++i) {
            CString line;
            fresh.m_messageList.GetText(i, line);
            lines.push_back(line.str());
        }
        fresh.DestroyWindow();
        theApp.m_pMainWnd = &dialog();
        return lines;
    }

    // The stems (state folder/wintemp-...) of the pairs kept aside.
    std::vector<std::string> keptPairs() const
    {
        std::vector<std::string> stems;
        for (const auto& entry : fs::directory_iterator(stateDir())) {
            std::string name = entry.path().filename().string();
            if (name.rfind("wintemp-", 0) == 0 && entry.path().extension() == ".dat")
                stems.push_back(stateDir() + "/" + name.substr(0, name.size() - 4));
        }
        return stems;
    }
};


TEST_F(RecoveryTest, TheRecordKeepsAnyPathAndRefusesWhatIsNotWhole)
{
    const std::string paths[] = {"/plain", "/with\nnew\nlines\n", std::string("/bad\xff\xfe utf-8 %s\n7\n"),
                                 "/" + std::string(4000, 'x')};
    fs::create_directories(stateDir());
    for (const std::string& target : paths) {
        ASSERT_TRUE(WriteRecord(recordPath(), {target, 1234567890123, 0xdeadbeefcafe, 0x1a4, 0xfd01, 1ull << 40, 17,
                                               -5, 1765500000123456789, {1234567, 0xf9}}));
        std::optional<RecoveryRecord> back = ReadRecord(recordPath());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->target, target);
        EXPECT_EQ(back->length, 1234567890123);
        EXPECT_EQ(back->checksum, 0xdeadbeefcafeu);
        EXPECT_EQ(back->attributes, 0x1a4u);
        EXPECT_EQ(back->device, 0xfd01u);
        EXPECT_EQ(back->inode, 1ull << 40);
        EXPECT_EQ(back->birth, 17);
        EXPECT_EQ(back->modified, -5);
        EXPECT_EQ(back->changed, 1765500000123456789);
        EXPECT_EQ(back->inverse.rotate, 1234567);
        EXPECT_EQ(back->inverse.add, 0xf9);
    }
    // Each record is written over the last: the 4000-byte path is still in the file
    // behind a short one.
    ASSERT_TRUE(WriteRecord(recordPath(), {"/short", 1, 2, 3, 4, 5, 6, 7, 8, {0, 0}}));
    EXPECT_GT(readFile(recordPath()).size(), 4000u);
    EXPECT_EQ(ReadRecord(recordPath())->target, "/short");

    // A record the program died while writing means no copy had begun.
    std::string whole = readFile(recordPath());
    for (size_t cut : {size_t(0), size_t(5), size_t(40), size_t(60)}) {
        writeFile(recordPath(), whole.substr(0, cut));
        EXPECT_FALSE(ReadRecord(recordPath()).has_value()) << "cut at " << cut;
    }
    std::string torn = whole;
    torn[torn.find("/short") + 1] = 'S';
    writeFile(recordPath(), torn);
    EXPECT_FALSE(ReadRecord(recordPath()).has_value());

    writeFile(recordPath(), whole);
    ASSERT_TRUE(ClearRecord(recordPath()));
    EXPECT_FALSE(ReadRecord(recordPath()).has_value());
}

struct TargetName {
    const char* name;
    std::string file;
};
using TheNextStart = RowsOf<RecoveryTest, TargetName>;

TEST_P(TheNextStart, FinishesTheCopyAndGivesTheAttributesBack)
{
    const std::string oldContent = randomBytes(3 << 20, 1);
    const std::string newContent = shifted(oldContent, 5);
    std::string target = path(GetParam().file);
    leaveInterruptedCopy(target, oldContent, newContent, 0444);

    std::vector<std::string> lines = startAgain();

    EXPECT_EQ(lines, std::vector<std::string>{completedLine(target)});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readFile(target) == newContent);
    EXPECT_EQ(modeOf(target), 0444u);
    EXPECT_FALSE(pending());
    EXPECT_TRUE(readFile(tempFilePath()) == newContent) << "the temp file stays, as after any transform";
}

INSTANTIATE_TEST_SUITE_P(Recovery, TheNextStart,
                         ::testing::Values(TargetName{"a plain name", "plain.bin"}, TargetName{"a line break", "line\nbreak"},
                                           TargetName{"bytes that are not UTF-8", std::string("bytes\xff\xc3(")}),
                         RowName());

// What a power cut during a copy back leaves: the pages the disk had received are the
// result's, in any order, the others the original's. The start completes such a file; a
// file holding the complete result is done, whatever the temp file holds since, and
// nothing is said of it; a byte that is neither is someone else's change, kept.
enum class CutLeft { PagesInAnyOrder, OnlyTheLastPage, TheWholeResultTempReused, AByteOfSomeoneElse };
struct Cut {
    const char* name;
    CutLeft left;
};
using AfterAPowerCut = RowsOf<RecoveryTest, Cut>;

TEST_P(AfterAPowerCut, TheStartCompletesWhatTheCopyLeftAndKeepsWhatItDidNot)
{
    constexpr size_t kPage = 4096;
    const std::string oldContent = randomBytes(10 * kPage + 123, 11), newContent = shifted(oldContent, 6);
    std::string target = path("cut");
    leaveInterruptedCopy(target, oldContent, newContent, 0444);
    auto pages = [&](std::initializer_list<size_t> written) {
        std::string content = oldContent;
        for (size_t page : written)
            content.replace(page * kPage, std::min(kPage, content.size() - page * kPage), newContent, page * kPage, kPage);
        return content;
    };
    std::string left;
    switch (GetParam().left) {
    case CutLeft::PagesInAnyOrder: left = pages({0, 3, 4, 9}); break;
    case CutLeft::OnlyTheLastPage: left = pages({10}); break;
    case CutLeft::TheWholeResultTempReused:
        left = newContent;
        writeTempFile(randomBytes(5000, 12));
        break;
    case CutLeft::AByteOfSomeoneElse:
        left = pages({1, 2});
        left[7 * kPage + 5] = static_cast<char>(left[7 * kPage + 5] ^ 0x5a);
        break;
    }
    writeFile(target, left);

    std::vector<std::string> lines = startAgain();

    switch (GetParam().left) {
    case CutLeft::PagesInAnyOrder:
    case CutLeft::OnlyTheLastPage:
        EXPECT_EQ(lines, std::vector<std::string>{completedLine(target)});
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(readFile(target) == newContent);
        break;
    case CutLeft::TheWholeResultTempReused:
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(readFile(target) == newContent);
        EXPECT_TRUE(keptPairs().empty());
        break;
    case CutLeft::AByteOfSomeoneElse:
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
        EXPECT_TRUE(readFile(target) == left);
        EXPECT_EQ(keptPairs().size(), 1u);
        EXPECT_FALSE(pending());
        return;
    }
    EXPECT_EQ(modeOf(target), 0444u) << "its attributes are back";
    EXPECT_FALSE(pending());
}

INSTANTIATE_TEST_SUITE_P(Recovery, AfterAPowerCut,
                         ::testing::Values(Cut{"pages in any order", CutLeft::PagesInAnyOrder},
                                           Cut{"only the last page", CutLeft::OnlyTheLastPage},
                                           Cut{"the whole result, the temp file reused since", CutLeft::TheWholeResultTempReused},
                                           Cut{"a byte of someone else", CutLeft::AByteOfSomeoneElse}),
                         RowName());

// A record names every file of a batch, their results one after another in the temp
// file: each is completed from its own place, in the record's order. A disk mounted again
// may give its files another device number; they are found by inode and birth.
TEST_F(RecoveryTest, ABatchRecordCompletesEachFileFromItsPlaceWhateverTheDeviceNumberNow)
{
    const std::string oldA = randomBytes(7000, 13), oldB = randomBytes(300, 14);
    const std::string newA = shifted(oldA, 3), newB = shifted(oldB, 3);
    std::vector<RecordedCopy> copies;
    int64_t offset = 0;
    for (auto [name, oldContent, newContent] : {std::tuple{"a", oldA, newA}, std::tuple{"b", oldB, newB}}) {
        std::string target = makeFile(name, oldContent, 0644);
        crt::FileIdentity identity;
        ASSERT_TRUE(crt::fileIdentity(target.c_str(), &identity));
        if (identity.birth == 0)
            GTEST_SKIP() << "this filesystem gives no birth times";
        copies.push_back({{target, static_cast<int64_t>(newContent.size()), checksumOf(newContent),
                           GetFileAttributesA(target.c_str()), identity.device + 1, identity.inode, identity.birth,
                           identity.modified, identity.changed, {0, 253}},
                          offset});
        offset += static_cast<int64_t>(newContent.size());
        writeFile(target, newContent.substr(0, newContent.size() / 3) + oldContent.substr(newContent.size() / 3));
    }
    writeTempFile(newA + newB);
    crt::Descriptor record(crt::openPrivate(recordPath().c_str()));
    ASSERT_TRUE(WriteRecord(record.get(), copies));

    EXPECT_EQ(startAgain(), (std::vector<std::string>{completedLine(path("b")), completedLine(path("a"))}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readFile(path("a")) == newA);
    EXPECT_TRUE(readFile(path("b")) == newB);
    EXPECT_FALSE(pending());
}

// A copy back its program was killed after, before its sync: the file holds the whole
// result in memory, not yet on the disk. The next start finds it done and drops its
// record, so it must put the file on the disk first: a power cut after that would leave
// the file torn with nothing naming it.
TEST_F(RecoveryTest, AFileFoundWholeIsOnTheDiskBeforeItsRecordGoes)
{
    if (!g_disk->ok())
        GTEST_SKIP() << g_disk->whyNot();
    const std::string oldContent = randomBytes(64 << 10, 21), newContent = shifted(oldContent, 3);
    const std::string target = g_disk->root() + "/whole-in-memory";
    writeFile(target, oldContent);
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fsync(fd), 0) << "the original is on the disk, its blocks given";
    crt::FileIdentity identity;
    ASSERT_TRUE(crt::fileIdentity(target.c_str(), &identity));
    writeTempFile(newContent);
    ASSERT_TRUE(WriteRecord(recordPath(), {target, static_cast<int64_t>(newContent.size()), checksumOf(newContent),
                                           GetFileAttributesA(target.c_str()), identity.device, identity.inode,
                                           identity.birth, identity.modified, identity.changed, {0, 253}}));
    ASSERT_EQ(::pwrite(fd, newContent.data(), newContent.size(), 0), static_cast<ssize_t>(newContent.size()));
    ::close(fd);
    if (onTheDisk(target, oldContent.size()) != oldContent)
        GTEST_SKIP() << "the kernel wrote the file back at once: nothing to see";

    EXPECT_TRUE(startAgain().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(pending());
    EXPECT_TRUE(onTheDisk(target, newContent.size()) == newContent) << "its record went before the file was on the disk";
}

// When flip ends, a temp file that no record names is emptied; one whose record still
// names a copy to finish keeps what it holds.
TEST_F(RecoveryTest, AtTheEndTheTempFileIsEmptiedUnlessItsRecordNamesACopy)
{
    const std::string oldContent = randomBytes(6000, 16), newContent = shifted(oldContent, 4);
    std::string target = path("ending");
    leaveInterruptedCopy(target, oldContent, newContent, 0644);
    writeFile(target, "edited since"); // the copy cannot be finished: its pair is kept aside
    TempFileHold::EmptyLeftTempFile();
    EXPECT_TRUE(readFile(tempFilePath()) == newContent) << "its record names a copy to finish";

    EXPECT_EQ(startAgain(), std::vector<std::string>{});
    ASSERT_EQ(keptPairs().size(), 1u);
    writeTempFile(newContent);
    TempFileHold::EmptyLeftTempFile();
    EXPECT_EQ(readFile(tempFilePath()), "");
    EXPECT_TRUE(readFile(keptPairs()[0] + ".dat") == newContent) << "a pair kept aside is never touched";
}

// A record an earlier version of flip left, naming one target, is finished as before.
TEST_F(RecoveryTest, ARecordOfAnEarlierVersionIsStillFinished)
{
    const std::string oldContent = randomBytes(5000, 15), newContent = shifted(oldContent, 2);
    std::string target = path("old");
    leaveInterruptedCopy(target, oldContent, newContent, 0644);
    // The same copy in the earlier layout: one target, no count and no offset.
    std::string text = readFile(recordPath());
    const size_t body = text.find("length ");
    std::string single = text.substr(body, text.find('\n', text.find("target ")) + 1 - body);
    single += target + "\n";
    writeFile(recordPath(), "flip-recovery 2\ncheck " + std::to_string(checksumOf(single)) + "\n" + single);
    ASSERT_TRUE(pending());

    EXPECT_EQ(startAgain(), std::vector<std::string>{completedLine(target)});
    EXPECT_TRUE(readFile(target) == newContent);
    EXPECT_FALSE(pending());
}

// A record while another flip holds the temp file is that flip's copy in progress: the
// start leaves it to that flip instead of waiting, maybe for a whole run, with no window.
TEST_F(RecoveryTest, AStartWhileAnotherFlipHoldsTheTempFileDoesNotWaitForIt)
{
    const std::string oldContent = randomBytes(4096, 3), newContent = shifted(oldContent, 2);
    std::string target = path("theirs");
    leaveInterruptedCopy(target, oldContent, newContent, 0644);
    const std::string half = readFile(target);
    int other = ::open(tempFilePath().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> lines = startAgain();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readFile(target) == half);
    EXPECT_TRUE(pending());

    ::close(other);
    EXPECT_EQ(startAgain(), std::vector<std::string>{completedLine(target)});
    EXPECT_TRUE(readFile(target) == newContent);
}

// The temp file not what its record says, or the path now naming another file or none:
// nothing is written over, recreated or removed. The pair is kept aside under names of
// its own, said once, and every later flip uses a new temp file.
enum class Spoiled { TempOneByte, TempShorter, TempGone, TargetReplaced, TargetGrown, TargetDeleted, TargetALink };
struct Mismatch {
    const char* name;
    Spoiled spoiled;
};
using ATempFileOrTargetThatDoesNotMatch = RowsOf<RecoveryTest, Mismatch>;

TEST_P(ATempFileOrTargetThatDoesNotMatch, IsKeptAsideAndNamedAndFlipGoesOn)
{
    const std::string oldContent = randomBytes(100000, 2);
    const std::string newContent = shifted(oldContent, 3);
    std::string target = path("target");
    leaveInterruptedCopy(target, oldContent, newContent, 0644);
    switch (GetParam().spoiled) {
    case Spoiled::TempOneByte:
        writeFile(tempFilePath(), shifted(newContent.substr(0, 1), 1) + newContent.substr(1));
        break;
    case Spoiled::TempShorter:
        writeFile(tempFilePath(), newContent.substr(1));
        break;
    case Spoiled::TempGone:
        ::unlink(tempFilePath().c_str());
        break;
    case Spoiled::TargetReplaced:
        ::unlink(target.c_str());
        writeFile(target, oldContent);
        break;
    case Spoiled::TargetGrown:
        writeFile(target, readFile(target) + "more");
        break;
    case Spoiled::TargetDeleted:
        ::unlink(target.c_str());
        break;
    case Spoiled::TargetALink: {
        std::string elsewhere = makeFile("elsewhere", oldContent);
        ::unlink(target.c_str());
        ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
        break;
    }
    }
    const std::string temp = exists(tempFilePath()) ? readFile(tempFilePath()) : "";
    const std::string record = readFile(recordPath()), half = readFile(target);

    std::vector<std::string> lines = startAgain();

    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONEXCLAMATION));
    EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
    std::vector<std::string> kept = keptPairs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kept[0] + ".dat"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(readFile(kept[0] + ".dat") == temp);
    EXPECT_TRUE(readFile(kept[0] + ".rec") == record);
    EXPECT_TRUE(readFile(target) == half);
    EXPECT_EQ(::access(target.c_str(), F_OK) == 0, !half.empty()) << "a deleted file is not made again";
    EXPECT_FALSE(pending());

    // Later flips use a new temp file, with no further word about the pair.
    std::string other = makeFile("other", "other");
    boxes.clear();
    dialog().ShiftFileForward(other.c_str(), 1);
    EXPECT_EQ(readFile(other), "puifs");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(startAgain(), std::vector<std::string>{});
    EXPECT_EQ(keptPairs(), kept);
    EXPECT_TRUE(readFile(kept[0] + ".dat") == temp) << "a pair kept aside is never touched again";
    EXPECT_TRUE(readFile(kept[0] + ".rec") == record);
}

INSTANTIATE_TEST_SUITE_P(Recovery, ATempFileOrTargetThatDoesNotMatch,
                         ::testing::Values(Mismatch{"one byte changed", Spoiled::TempOneByte}, Mismatch{"shorter", Spoiled::TempShorter},
                                           Mismatch{"gone", Spoiled::TempGone},
                                           Mismatch{"the target replaced by a new file", Spoiled::TargetReplaced},
                                           Mismatch{"the target grown", Spoiled::TargetGrown},
                                           Mismatch{"the target deleted", Spoiled::TargetDeleted},
                                           Mismatch{"the target replaced by a link", Spoiled::TargetALink}),
                         RowName());

// The original written back since the record, whether by hand or by a copy killed as
// its first write began: the file keeps it, with its attributes back, and the pair is
// kept aside.
TEST_F(RecoveryTest, AFileHoldingTheOriginalAgainKeepsItAndItsAttributes)
{
    const std::string oldContent = randomBytes(20000, 6), newContent = shifted(oldContent, 9);
    std::string target = path("restored");
    leaveInterruptedCopy(target, oldContent, newContent, 0444);
    writeFile(target, oldContent);

    EXPECT_TRUE(startAgain().empty());

    EXPECT_TRUE(readFile(target) == oldContent);
    EXPECT_EQ(modeOf(target), 0444u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
    ASSERT_EQ(keptPairs().size(), 1u);
    EXPECT_TRUE(readFile(keptPairs()[0] + ".dat") == newContent);
}

// A second copy that cannot be finished, within the same second, gets names of its own.
TEST_F(RecoveryTest, ASecondPairKeptAsideNeverOverwritesTheFirst)
{
    const std::string oldContent = randomBytes(3000, 8);
    std::vector<std::string> records;
    for (int round = 0; round < 2; ++round) {
        std::string target = path("target" + std::to_string(round));
        leaveInterruptedCopy(target, oldContent, shifted(oldContent, 1 + round), 0644);
        records.push_back(readFile(recordPath()));
        writeFile(target, "edited since");
        startAgain();
    }
    std::vector<std::string> kept = keptPairs();
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> keptRecords{readFile(kept[0] + ".rec"), readFile(kept[1] + ".rec")};
    std::sort(keptRecords.begin(), keptRecords.end());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(keptRecords, records);
    EXPECT_EQ(boxes.size(), 2u);
}

// A running flip that finds another program's record it cannot finish keeps that pair
// aside too, says so once, and flips its own file with a new temp file.
TEST_F(RecoveryTest, ARunningFlipKeepsAsideAPairItCannotFinishAndFlipsItsFile)
{
    const std::string oldContent = randomBytes(5000, 5), newContent = shifted(oldContent, 4);
    std::string target = path("theirs");
    leaveInterruptedCopy(target, oldContent, newContent, 0644);
    writeFile(target, "edited by hand since");
    std::string mine = makeFile("mine", "abc");

    dialog().ShiftFileForward(mine.c_str(), 1);

    EXPECT_EQ(readFile(mine), "bcd");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
    ASSERT_EQ(keptPairs().size(), 1u);
    EXPECT_TRUE(readFile(keptPairs()[0] + ".dat") == newContent);
    EXPECT_EQ(readFile(target), "edited by hand since");
    EXPECT_EQ(readFile(tempFilePath()), "bcd");
}

// Another flip was killed during a copy back while this one was already running: its
// next transform finishes that copy before it writes the temp file.
TEST_F(RecoveryTest, ARunningProgramFinishesAnotherOnesCopyBeforeItUsesTheTempFile)
{
    const std::string oldContent = randomBytes(2 << 20, 4);
    const std::string newContent = shifted(oldContent, 7);
    std::string target = path("theirs");
    leaveInterruptedCopy(target, oldContent, newContent, 0400);
    std::string mine = makeFile("mine", "abc");
    std::vector<std::string> logged;
    onLogLine = [&](const std::string& line) { logged.push_back(line); };

    dialog().ShiftFileForward(mine.c_str(), 1);

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logged, std::vector<std::string>{completedLine(target)});
    EXPECT_TRUE(readFile(target) == newContent);
    EXPECT_EQ(modeOf(target), 0400u);
    EXPECT_EQ(readFile(mine), "bcd");
    EXPECT_FALSE(pending());
}

TEST_F(RecoveryTest, NoCopyIsPendingAfterAnyTransformAndNoStateDirectoryIsMadeAtStart)
{
    EXPECT_FALSE(exists(stateDir())) << "start-up only looks";
    std::string file = makeFile("f", randomBytes(5000, 6));
    dialog().ShiftFileForward(file.c_str(), 3);
    dialog().RotateFileForward(file.c_str(), 3);
    dialog().RotateFileBackward(file.c_str(), 3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exists(tempFilePath()));
    EXPECT_FALSE(pending());
}

// Runs through the real driver in a child process, which a test kills.
class KilledRunTest : public RunTest {
protected:
    // The child: a forward run over the folder it is given, in the shared state directory.
    void runForwardIfChild(const char* rounds)
    {
        setTargets({std::getenv("FLIP_TEST_FOLDER")}, TARGET_FOLDER);
        setRounds(rounds);
        if (const char* marker = std::getenv("FLIP_RUN_STARTED"))
            writeFile(marker, "");
        ASSERT_TRUE(run(IDC_FORWARD));
    }

    // Kills a child running this test once delay has passed after its run started (not
    // its process: starting one takes about as long as a small run).
    ChildResult runKilledDuringTheRun(const std::string& folder, std::chrono::microseconds delay,
                                      std::chrono::microseconds* runTime = nullptr)
    {
        const std::string marker = path("run-started");
        ::unlink(marker.c_str());
        auto environment = childEnvironment(folder);
        environment.push_back({"FLIP_RUN_STARTED", marker});
        std::optional<std::chrono::steady_clock::time_point> started;
        ChildResult child = runChildTestKilledWhen(currentTestName(), environment, [&] {
            if (!started && exists(marker))
                started = std::chrono::steady_clock::now();
            return started && std::chrono::steady_clock::now() - *started >= delay;
        });
        if (runTime && started)
            *runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - *started);
        return child;
    }

    std::vector<std::pair<std::string, std::string>> childEnvironment(const std::string& folder)
    {
        return {{"FLIP_TEST_FOLDER", folder}, {"FLIP_SHARED_STATE", path("shared")}, {"FLIP_TEST_ROOT", path("children")}};
    }

    bool pending() { return ReadRecord(path("shared/flip/wintemp.rec")).has_value(); }

    // A forward run of 5 rounds over folder/file with this content, in a child killed once
    // its copy back has begun; false when the run ended before that.
    bool killedDuringTheCopyBack(const std::string& folder, const std::string& content)
    {
        fs::create_directories(folder);
        writeFile(folder + "/file", content);
        return runChildTestKilledWhen(currentTestName(), childEnvironment(folder), [&] { return pending(); }).killed;
    }

    void SetUp() override
    {
        RunTest::SetUp();
        fs::create_directories(path("children"));
        fs::create_directories(path("shared"));
    }
};

// A fresh start in a child process: the fixture builds and initialises the main dialog,
// which is where the recovery runs.
TEST_F(KilledRunTest, FreshStart) {}

TEST_F(KilledRunTest, KilledDuringTheCopyBackTheNextStartCompletesTheFile)
{
    if (isChildScenario(currentTestName())) {
        runForwardIfChild("5");
        return;
    }
    const std::string content = randomBytes(48 << 20, 9);
    const std::string folder = path("big"), file = folder + "/file";
    int caught = 0;
    for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
        if (!killedDuringTheCopyBack(folder, content))
            continue;
        ++caught;
        ASSERT_TRUE(pending());
        ChildResult start = runChildTest("KilledRunTest.FreshStart", childEnvironment(folder));
        EXPECT_EQ(start.status, 0) << start.errors;
        EXPECT_FALSE(pending());
        EXPECT_TRUE(readFile(file) == shifted(content, 5));
    }
    EXPECT_EQ(caught, 1) << "the copy back was never caught";
}

// The original written back by hand between the kill and the next start is not the
// copy that was interrupted: the start keeps it, and keeps the pair aside with a word.
TEST_F(KilledRunTest, AFileRestoredByHandAfterTheKillIsNotOverwritten)
{
    if (isChildScenario(currentTestName())) {
        runForwardIfChild("5");
        return;
    }
    const std::string content = randomBytes(48 << 20, 10);
    const std::string folder = path("big"), file = folder + "/file";
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt)
        caught = killedDuringTheCopyBack(folder, content);
    ASSERT_TRUE(caught) << "the copy back was never caught";
    writeFile(file, content);

    std::string log = path("boxes.log");
    auto environment = childEnvironment(folder);
    environment.push_back({"FLIP_CHILD_BOXES", log});
    ChildResult start = runChildTest("KilledRunTest.FreshStart", environment);
    EXPECT_EQ(start.status, 0) << start.errors;
    std::vector<std::string> shown = childBoxes(log);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(file), std::string::npos) << shown[0];
    EXPECT_TRUE(readFile(file) == content);
    EXPECT_FALSE(pending());
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(path("shared/flip")))
        kept += entry.path().filename().string().rfind("wintemp-", 0) == 0;
    EXPECT_EQ(kept, 2) << "the temp file and its record";
}

// Fifty forward runs over 200 files, each killed at a random moment and followed by a
// fresh start. Every file is checked after each round: its bytes differ from the
// original by one constant, which must be the shift of the forward runs it has had so
// far, or of one more.
TEST_F(KilledRunTest, FiftyKillsAtRandomMomentsLoseNoFile)
{
    if (isChildScenario(currentTestName())) {
        runForwardIfChild("7");
        return;
    }
    constexpr int kShift = 7; // odd, so 7k mod 256 names k for every k < 256
    std::mt19937 random(20261211);
    std::string folder = path("tree");
    fs::create_directories(folder + "/sub/deeper");
    struct Tracked {
        std::string path, original;
        int runs = 0;
        mode_t mode = 0644;
    };
    std::vector<Tracked> files;
    for (int i = 0; i < 200; ++i) {
        // Mostly small files, some of a few blocks, and a few of 1 to 8 MiB.
        static constexpr size_t kLarge[] = {1 << 20, 2 << 20, 4 << 20, 8 << 20, 1 << 20, 3 << 20};
        size_t size = i < 10 ? 0 : i < 150 ? random() % 4096 : i < 194 ? random() % (256 << 10) : kLarge[i - 194];
        std::string where = folder + (i % 3 == 0 ? "/sub" : i % 7 == 0 ? "/sub/deeper" : "");
        // Every fifth file is read-only: it keeps its mode too, whenever the kill comes.
        files.push_back({where + "/f" + std::to_string(i), randomBytes(size, static_cast<unsigned>(i)), 0,
                         mode_t(i % 5 == 0 ? 0444 : 0644)});
        writeFile(files.back().path, files.back().original);
        ::chmod(files.back().path.c_str(), files.back().mode);
    }

    auto check = [&](int round) {
        int lost = 0;
        for (Tracked& f : files) {
            std::string now = readFile(f.path);
            bool whole = now.size() == f.original.size();
            uint8_t delta = whole && !now.empty() ? static_cast<uint8_t>(now[0] - f.original[0]) : 0;
            for (size_t i = 0; whole && i < now.size(); ++i)
                whole = static_cast<uint8_t>(now[i] - f.original[i]) == delta;
            if (whole && !now.empty()) {
                if (delta == static_cast<uint8_t>(kShift * (f.runs + 1)))
                    ++f.runs;
                else
                    whole = delta == static_cast<uint8_t>(kShift * f.runs);
            }
            struct stat st;
            bool sameMode = ::stat(f.path.c_str(), &st) == 0 && (st.st_mode & 07777) == f.mode;
            if (!whole || !sameMode)
                ++lost;
            EXPECT_TRUE(whole) << f.path << " after round " << round;
            EXPECT_TRUE(sameMode) << f.path << " lost its mode after round " << round;
        }
        return lost;
    };

    // One run to its end says how long a run takes.
    std::chrono::microseconds runTime{0};
    ChildResult full = runKilledDuringTheRun(folder, std::chrono::hours(1), &runTime);
    ASSERT_EQ(full.status, 0) << full.errors;
    ASSERT_GT(runTime.count(), 0);
    ASSERT_EQ(check(0), 0);
    for (const Tracked& f : files)
        ASSERT_EQ(f.runs, f.original.empty() ? 0 : 1) << f.path;

    // A run that ends before its kill is one more complete run; the next one is tried.
    // Runs vary with the machine's load, so the kills aim within the shortest run seen.
    int kills = 0, recovered = 0;
    for (int round = 1; kills < 50 && round <= 300; ++round) {
        std::uniform_int_distribution<int64_t> moment(0, runTime.count());
        std::chrono::microseconds took{0};
        ChildResult child = runKilledDuringTheRun(folder, std::chrono::microseconds(moment(random)), &took);
        if (!child.killed && took.count() > 0)
            runTime = std::min(runTime, took);
        kills += child.killed;
        recovered += pending();
        ChildResult start = runChildTest("KilledRunTest.FreshStart", childEnvironment(folder));
        ASSERT_EQ(start.status, 0) << start.errors;
        EXPECT_FALSE(pending());
        ASSERT_EQ(check(round), 0) << "round " << round;
    }
    EXPECT_EQ(kills, 50);
    RecordProperty("kills", kills);
    RecordProperty("recoveries", recovered);
    std::printf("%d kills (the shortest whole run took %lld ms), %d copies finished at the next start, 0 files lost\n", kills,
                static_cast<long long>(runTime.count() / 1000), recovered);
}

// Room where the file itself lives. Writing a result over a file in place needs new
// blocks on a copy-on-write filesystem whose old blocks a snapshot or a reflink copy
// keeps, and in the holes of a sparse file; a nearly full disk ran out of them part-way
// and left the file half new. Such a file is refused before its copy back, exactly as
// it was and with no record for a next start to "finish"; one that fits on the same disk
// is flipped.
#include "Expected.h"
#include "LoopFilesystem.h"
#include "Rows.h"
#include "RunTest.h"
#include "TransformTest.h"

#include "engine/Recovery.h"
#include "res/resource.h"

#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kMiB = 1 << 20;

// A file of length bytes that holds data at dataAt and nothing (a hole, or zeros) elsewhere.
struct Laid {
    std::string path;
    int64_t length = 0;
    int64_t dataAt = 0;
    std::string data;

    char at(int64_t offset) const
    {
        const int64_t inData = offset - dataAt;
        return inData >= 0 && inData < static_cast<int64_t>(data.size()) ? data[static_cast<size_t>(inData)] : '\0';
    }
};

std::string pattern(int64_t size, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::string bytes(static_cast<size_t>(size), '\0');
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const uint64_t word = generator();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

// Made by root before the tests drop to their user, and given to that user.
bool layOut(const Laid& file)
{
    int fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ftruncate(fd, file.length) == 0 &&
              pwrite(fd, file.data.data(), file.data.size(), file.dataAt) == static_cast<ssize_t>(file.data.size());
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    return ok && LoopFilesystem::giveToTestUser(file.path);
}

// Takes all but room bytes of what the disk has left, in a file of root's.
bool fillUpTo(const LoopFilesystem& disk, int64_t room)
{
    disk.sync();
    const int64_t take = disk.available() - room;
    int fd = open((disk.root() + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && take > 0 && posix_fallocate(fd, 0, take) == 0;
    if (fd >= 0)
        close(fd);
    disk.sync();
    return ok;
}

struct Disk {
    std::unique_ptr<LoopFilesystem> filesystem;
    Laid tooBig; // needs more new blocks than the disk has left
    Laid fits;   // needs fewer, or none
    bool ok = false; // the filesystem is there and laid out as above
};

// btrfs writes anew the blocks a snapshot keeps: an 80 MiB file in the snapshot with
// 45 MiB left is refused, while a 60 MiB file made after it, whose old blocks go as the
// new ones come, is flipped.
Disk btrfsWithSnapshot()
{
    Disk disk;
    disk.filesystem = std::make_unique<LoopFilesystem>("btrfs", 320);
    const LoopFilesystem& fs = *disk.filesystem;
    const std::string files = fs.root() + "/files";
    disk.tooBig = {files + "/big", 80 * kMiB, 0, pattern(80 * kMiB, 1)};
    disk.fits = {files + "/unshared", 60 * kMiB, 0, pattern(60 * kMiB, 2)};
    disk.ok = fs.ok() && LoopFilesystem::run({"btrfs", "-q", "subvolume", "create", files}) &&
              LoopFilesystem::giveToTestUser(files) && layOut(disk.tooBig);
    if (disk.ok) {
        fs.sync();
        disk.ok = LoopFilesystem::run({"btrfs", "-q", "subvolume", "snapshot", "-r", files, fs.root() + "/snapshot"}) &&
                  layOut(disk.fits) && fillUpTo(fs, 45 * kMiB);
    }
    return disk;
}

// A small ext4: a 256 MiB file with 3 MiB of data, and a 24 MiB one with 1 MiB, with
// 40 MiB left.
Disk ext4WithSparseFiles()
{
    Disk disk;
    disk.filesystem = std::make_unique<LoopFilesystem>("ext4", 64);
    const LoopFilesystem& fs = *disk.filesystem;
    disk.tooBig = {fs.root() + "/sparse-big", 256 * kMiB, 100 * kMiB, pattern(3 * kMiB, 3)};
    disk.fits = {fs.root() + "/sparse-small", 24 * kMiB, 8 * kMiB, pattern(1 * kMiB, 4)};
    disk.ok = fs.ok() && layOut(disk.tooBig) && layOut(disk.fits) && fillUpTo(fs, 40 * kMiB);
    return disk;
}

bool reflinkCopy(const std::string& from, const std::string& to)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = in >= 0 && out >= 0 && ioctl(out, FICLONE, in) == 0;
    close(in);
    close(out);
    return ok;
}

// XFS copies the blocks a file shares with a reflink copy of it, and no others: an
// 80 MiB file and a 16 MiB one, each with such a copy, with 45 MiB left.
Disk xfsWithReflinks()
{
    Disk disk;
    disk.filesystem = std::make_unique<LoopFilesystem>("xfs", 300, std::vector<std::string>{"-m", "reflink=1"});
    const LoopFilesystem& fs = *disk.filesystem;
    disk.tooBig = {fs.root() + "/big", 80 * kMiB, 0, pattern(80 * kMiB, 5)};
    disk.fits = {fs.root() + "/small", 16 * kMiB, 0, pattern(16 * kMiB, 6)};
    disk.ok = fs.ok() && layOut(disk.tooBig) && layOut(disk.fits) &&
              reflinkCopy(disk.tooBig.path, fs.root() + "/big-copy") &&
              reflinkCopy(disk.fits.path, fs.root() + "/small-copy") && fillUpTo(fs, 45 * kMiB);
    return disk;
}

// Two files of one folder, each 28 MiB and kept by a snapshot, with 42 MiB left: either
// fits alone, not both. Small enough that a run takes them into one batch.
struct Pair {
    std::unique_ptr<LoopFilesystem> filesystem;
    std::string folder;
    Laid files[2];
    bool ok = false;
};

Pair btrfsPairInASnapshot()
{
    Pair pair;
    pair.filesystem = std::make_unique<LoopFilesystem>("btrfs", 320);
    const LoopFilesystem& fs = *pair.filesystem;
    const std::string files = fs.root() + "/files";
    pair.folder = files + "/pair";
    pair.files[0] = {pair.folder + "/one", 28 * kMiB, 0, pattern(28 * kMiB, 7)};
    pair.files[1] = {pair.folder + "/two", 28 * kMiB, 0, pattern(28 * kMiB, 8)};
    pair.ok = fs.ok() && LoopFilesystem::run({"btrfs", "-q", "subvolume", "create", files}) &&
              LoopFilesystem::giveToTestUser(files) && mkdir(pair.folder.c_str(), 0755) == 0 &&
              LoopFilesystem::giveToTestUser(pair.folder) && layOut(pair.files[0]) && layOut(pair.files[1]);
    if (pair.ok) {
        fs.sync();
        pair.ok = LoopFilesystem::run({"btrfs", "-q", "subvolume", "snapshot", "-r", files, fs.root() + "/snapshot"}) &&
                  fillUpTo(fs, 42 * kMiB);
    }
    return pair;
}

Disk g_btrfs = btrfsWithSnapshot();
Pair g_btrfsPair = btrfsPairInASnapshot();
Disk g_xfs = xfsWithReflinks();
Disk g_ext4 = ext4WithSparseFiles();

// The file's bytes, read in blocks, against what each offset should hold; the first
// offset that differs, or -1.
template <typename Expected> int64_t firstDifference(const std::string& path, int64_t length, Expected expected)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::string block(static_cast<size_t>(kMiB), '\0');
    int64_t offset = 0;
    int64_t found = -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size != length)
        found = 0;
    while (found < 0 && offset < length) {
        const ssize_t got = pread(fd, block.data(), block.size(), offset);
        if (got <= 0) {
            found = offset;
            break;
        }
        for (ssize_t i = 0; i < got && found < 0; ++i)
            if (block[static_cast<size_t>(i)] != expected(offset + i))
                found = offset + i;
        offset += got;
    }
    close(fd);
    return found;
}

int64_t blocksOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) : -1;
}

} // namespace

struct NearlyFull {
    const char* name;
    const Disk* disk;
    bool rotate; // the enhanced mode, else the default one; forward 5 rounds either way
};

using ANearlyFullDisk = RowsOf<TransformTest, NearlyFull>;

TEST_P(ANearlyFullDisk, RefusesWhatItCannotRewriteAndFlipsWhatFits)
{
    const NearlyFull& row = GetParam();
    if (!row.disk->filesystem->ok())
        GTEST_SKIP() << row.disk->filesystem->whyNot();
    ASSERT_TRUE(row.disk->ok) << "the files could not be laid out on " << row.disk->filesystem->root();
    auto flip = [&](const Laid& file) {
        if (row.rotate)
            dialog().RotateFileForward(file.path.c_str(), 5);
        else
            dialog().ShiftFileForward(file.path.c_str(), 5);
    };
    auto original = [](const Laid& file) { return [&file](int64_t offset) { return file.at(offset); }; };

    const Laid& big = row.disk->tooBig;
    const int64_t blocksBefore = blocksOf(big.path);
    flip(big);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{skippedMessage(big.path)});
    EXPECT_EQ(firstDifference(big.path, big.length, original(big)), -1) << "the file is byte for byte as it was";
    EXPECT_EQ(blocksOf(big.path), blocksBefore) << "nothing was reserved for it";
    EXPECT_FALSE(ReadRecord(stateDir() + "/wintemp.rec").has_value()) << "no copy of it is left to finish";
    const size_t lines = messageLines().size();
    dialog().RecoverInterruptedCopy(); // what the next start does
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(messageLines().size(), lines);
    EXPECT_EQ(firstDifference(big.path, big.length, original(big)), -1);

    const Laid& small = row.disk->fits;
    flip(small);
    EXPECT_EQ(boxes.size(), 1u) << "the file that fits is flipped without a word";
    EXPECT_EQ(firstDifference(small.path, small.length,
                              [&](int64_t offset) {
                                  return row.rotate ? small.at((offset + 5) % small.length)
                                                    : static_cast<char>(small.at(offset) + 5);
                              }),
              -1);
}

INSTANTIATE_TEST_SUITE_P(TargetRoom, ANearlyFullDisk,
                         ::testing::Values(NearlyFull{"btrfs with a snapshot", &g_btrfs, false},
                                           NearlyFull{"xfs with reflink copies", &g_xfs, true},
                                           NearlyFull{"ext4 with sparse files", &g_ext4, true}),
                         RowName());

// The files of one batch share the room their filesystem has left: a run over the pair
// flips the one copied back first and refuses the other before a byte of it is written,
// as a run of one file after the other would, instead of running out of room part-way
// through its copy back.
using ABatchOnANearlyFullDisk = RunTest;

TEST_F(ABatchOnANearlyFullDisk, TakesOnlyTheFilesTheRoomLeftHoldsAndLeavesTheOthersAsTheyWere)
{
    const Pair& pair = g_btrfsPair;
    if (!pair.filesystem->ok())
        GTEST_SKIP() << pair.filesystem->whyNot();
    ASSERT_TRUE(pair.ok) << "the files could not be laid out on " << pair.filesystem->root();
    setTargets({pair.folder}, TARGET_FOLDER);
    setRounds("5");
    ASSERT_TRUE(run(IDC_FORWARD));

    auto original = [](const Laid& file) { return [&file](int64_t offset) { return file.at(offset); }; };
    auto flipped = [](const Laid& file) {
        return [&file](int64_t offset) { return static_cast<char>(file.at(offset) + 5); };
    };
    const Laid* done = nullptr;
    const Laid* refused = nullptr;
    for (const Laid& file : pair.files) {
        if (firstDifference(file.path, file.length, flipped(file)) == -1)
            done = &file;
        else
            refused = &file;
    }
    ASSERT_NE(done, nullptr) << "neither file was flipped";
    ASSERT_NE(refused, nullptr) << "both were flipped: the disk had room for both";
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{skippedMessage(refused->path), "完成"}));
    EXPECT_EQ(firstDifference(refused->path, refused->length, original(*refused)), -1) << "byte for byte as it was";
    EXPECT_FALSE(ReadRecord(stateDir() + "/wintemp.rec").has_value()) << "no copy of it is left to finish";
}

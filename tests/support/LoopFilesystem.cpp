/*
 * The constructor builds a scratch filesystem only when running as root and not merely listing
 * tests. It sizes an image in /dev/shm with ftruncate, formats it by running mkfs through run,
 * loop-mounts it and gives the mount point to the test user. Any failure leaves a reason in m_why,
 * which ok() checks. The destructor unmounts and deletes only in the process recorded as maker.
 * sync and available act on the mounted filesystem.
 */
#include "LoopFilesystem.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr uid_t kTestUser = 65534; // whom TestMain runs the tests as

// The test program was started only to list its tests (as CTest does when it is built).
bool listingOnly()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    // The arguments in /proc/self/cmdline are separated by NUL bytes.
    while (std::getline(in, argument, '\0'))
        if (argument == "--gtest_list_tests")
            return true;
    return false;
}

} // namespace

bool LoopFilesystem::run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is silenced, so a failing tool's errors still reach the test output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    bool started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // True only when the command was spawned, reaped and exited with status 0; a signal or a
    // nonzero status gives false.
    return started && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LoopFilesystem::giveToTestUser(const std::string& path) { return chown(path.c_str(), kTestUser, kTestUser) == 0; }

LoopFilesystem::LoopFilesystem(const std::string& type, int mebibytes, const std::vector<std::string>& extra)
{
    if (geteuid() != 0) {
        m_why = "mounting an image of " + type + " needs a test run started as root";
        return;
    }
    if (listingOnly()) {
        m_why = "not made to list the tests";
        return;
    }
    m_maker = getpid();
    // A program may make several of one type.
    static int count = 0;
    // For example, the second ext4 image made by process 42 is /dev/shm/flip-ext4-42-2.img,
    // mounted at /dev/shm/flip-ext4-42-2.
    const std::string base = "/dev/shm/flip-" + type + "-" + std::to_string(m_maker) + "-" + std::to_string(++count);
    m_image = base + ".img";
    m_mountPoint = base;
    std::vector<std::string> mkfs = {"mkfs." + type, "-q"};
    mkfs.insert(mkfs.end(), extra.begin(), extra.end());
    mkfs.push_back(m_image);
    int fd = open(m_image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Widening to off_t before the shift keeps large sizes from overflowing int; 64 gives 67108864
    // bytes.
    const bool made = fd >= 0 && ftruncate(fd, off_t(mebibytes) << 20) == 0;
    if (fd >= 0)
        close(fd);
    if (!made || !run(mkfs)) {
        m_why = "mkfs." + type + " failed (is it installed? scripts/install-deps brings it)";
        return;
    }
    m_mounted = mkdir(m_mountPoint.c_str(), 0755) == 0 && run({"mount", "-o", "loop", m_image, m_mountPoint});
    // If chown fails after a good mount, m_mounted stays true, so the destructor still unmounts.
    if (!m_mounted || !giveToTestUser(m_mountPoint))
        m_why = "cannot mount " + m_image + " through a loop device";
}

LoopFilesystem::~LoopFilesystem()
{
    // The tests' own process has a copy of this object and must leave it alone.
    if (m_maker != getpid())
        return;
    if (m_mounted)
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    rmdir(m_mountPoint.c_str());
    unlink(m_image.c_str());
}

void LoopFilesystem::sync() const
{
    int fd = open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

int64_t LoopFilesystem::available() const
{
    struct statvfs fs;
    if (statvfs(m_mountPoint.c_str(), &fs) != 0)
        return -1;
    // f_bavail leaves out the blocks reserved for root; -1 means statvfs failed.
    return static_cast<int64_t>(fs.f_bavail * fs.f_frsize);
}

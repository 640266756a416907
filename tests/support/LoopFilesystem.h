// A filesystem of a test's own, to fill or snapshot as a user's disk would be: an image
// in /dev/shm, made by mkfs and mounted through a loop device, its top folder the test
// user's. Only root mounts, and the tests run as an ordinary user, so one is made by a
// static object before main() drops to that user; the process that made it unmounts it
// and removes the image when it ends. Listing the tests makes none.
#pragma once

#include <string>
#include <vector>

class LoopFilesystem {
public:
    // type: as mkfs.TYPE names it; extra: options for mkfs after the defaults.
    LoopFilesystem(const std::string& type, int mebibytes, const std::vector<std::string>& extra = {});
    ~LoopFilesystem();
    LoopFilesystem(const LoopFilesystem&) = delete;
    LoopFilesystem& operator=(const LoopFilesystem&) = delete;

    // Mounted and given to the test user; when not, why not.
    bool ok() const { return m_why.empty(); }
    const std::string& whyNot() const { return m_why; }
    const std::string& root() const { return m_mountPoint; }
    // The image file: what the disk has received, below every cache of the filesystem.
    const std::string& image() const { return m_image; }

    // For the maker, still root: runs a command (argv[0] looked up in PATH), true when it
    // ends with status 0; gives a path to the test user; writes what is pending to the disk.
    static bool run(const std::vector<std::string>& argv);
    static bool giveToTestUser(const std::string& path);
    void sync() const;
    // Bytes an ordinary user may still write there.
    int64_t available() const;

private:
    std::string m_image;
    std::string m_mountPoint;
    std::string m_why;
    int m_maker = 0;
    bool m_mounted = false;
};

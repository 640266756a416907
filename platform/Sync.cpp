// Syncs: what a power cut cannot take back once they return.
#include "platform/crt.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace crt {

bool syncData(int fd)
{
    // fdatasync is retried while interrupted; a negative descriptor skips the loop and returns
    // false.
    while (fd >= 0 && fdatasync(fd) != 0)
        if (errno != EINTR)
            return false;
    return fd >= 0;
}

bool syncFolderOf(const char* path)
{
    if (!path)
        return false;
    std::string name(path);
    size_t slash = name.rfind('/');
    // The folder holding the entry: "." for a bare name, "/" for a name right under the root, e.g.
    // "/a" gives "/" and "a/b" gives "a".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && fsync(dir.get()) == 0;
}

bool syncFileAt(const char* path)
{
    // With O_NOFOLLOW a symbolic link at path fails to open instead of its target being synced.
    Descriptor file(path ? ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1);
    return file.get() >= 0 && fsync(file.get()) == 0;
}

bool syncFilesystem(int fd) { return fd >= 0 && syncfs(fd) == 0; }

void startWriteback(int fd, int64_t offset, int64_t length)
{
    if (fd >= 0 && length > 0)
        sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

size_t descriptorLimit()
{
    struct rlimit limit;
    // An unlimited or unreadable limit is reported as 1024.
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? static_cast<size_t>(limit.rlim_cur)
                                                                                        : 1024;
}

} // namespace crt

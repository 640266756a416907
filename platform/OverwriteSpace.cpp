// What rewriting a file in place takes from its filesystem, and making sure of it ahead.
#include "platform/crt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

// Filesystems that say which extents a file shares (FIEMAP): btrfs copies on write only
// those (it writes others anew too, but frees their old blocks as it goes), XFS only
// those, and unsharing them ahead makes sure of their new blocks.
constexpr long kBtrfs = 0x9123683e;
constexpr long kXfs = 0x58465342;
// Filesystems that copy every write and do not say what they share.
constexpr long kBcachefs = static_cast<long>(0xca451a4e);
constexpr long kZfs = 0x2fc12fc1;

// Bytes of the file's extents shared with another file (a snapshot, a reflink copy).
int64_t sharedBytes(int fd)
{
    constexpr unsigned kBatch = 64;
    alignas(fiemap) unsigned char buffer[sizeof(fiemap) + kBatch * sizeof(fiemap_extent)];
    fiemap* map = reinterpret_cast<fiemap*>(buffer);
    int64_t shared = 0;
    uint64_t start = 0;
    for (;;) {
        *map = fiemap{};
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kBatch;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
            return shared;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
                shared += static_cast<int64_t>(extent.fe_length);
            if (extent.fe_flags & FIEMAP_EXTENT_LAST)
                return shared;
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

} // namespace

namespace crt {

bool overwriteSpace(int fd, OverwriteSpace* space)
{
    struct statfs fs;
    struct stat st;
    if (!space || fstatfs(fd, &fs) != 0 || fstat(fd, &st) != 0 || fs.f_blocks == 0)
        return false;
    const long type = static_cast<long>(fs.f_type);
    space->allocated = static_cast<int64_t>(st.st_blocks) * 512;
    space->copied = 0;
    if (type == kBtrfs || type == kXfs)
        space->copied = std::min(sharedBytes(fd), space->allocated);
    else if (type == kBcachefs || type == kZfs)
        space->copied = space->allocated;
    space->reservesCopies = type == kXfs;
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    space->available = static_cast<int64_t>(fs.f_bavail * unit);
    return true;
}

ReserveResult reserveOverwrite(int fd, int64_t length)
{
    struct stat before;
    if (length <= 0 || fstat(fd, &before) != 0)
        return ReserveResult::NotDone;
    // Unsharing also fills holes where it is offered (XFS); elsewhere a plain
    // allocation fills them.
    int done = fallocate(fd, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE, 0, length);
    if (done != 0 && (errno == EOPNOTSUPP || errno == EINVAL))
        done = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
    const int error = errno;
    // The kernel takes setuid and setgid away from a file whose blocks an unprivileged
    // user changes, even when its content stays.
    struct stat after;
    if (fstat(fd, &after) == 0 && after.st_mode != before.st_mode)
        fchmod(fd, before.st_mode & 07777);
    if (done == 0)
        return ReserveResult::Reserved;
    return error == ENOSPC || error == EDQUOT ? ReserveResult::NoRoom : ReserveResult::NotDone;
}

} // namespace crt

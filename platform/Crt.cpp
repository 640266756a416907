// The run-time functions whose host counterparts differ from what the program expects.
#include "platform/crt.h"

#include "platform/Backend.h"
#include "platform/Seams.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A write past the file size limit fails with an error, as a full disk does, and the
// caller reports it; it does not end the program.
[[maybe_unused]] const bool g_fileSizeLimitFailsWrites = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}();

int64_t nanoseconds(const struct statx_timestamp& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

void identityOf(const struct statx& sx, crt::FileIdentity* identity)
{
    identity->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity->inode = sx.stx_ino;
    identity->regular = S_ISREG(sx.stx_mode);
    identity->directory = S_ISDIR(sx.stx_mode);
    identity->link = S_ISLNK(sx.stx_mode);
    identity->names = sx.stx_nlink;
    identity->length = static_cast<int64_t>(sx.stx_size);
    identity->mode = sx.stx_mode;
    identity->birth = sx.stx_mask & STATX_BTIME ? nanoseconds(sx.stx_btime) : 0;
    identity->owner = sx.stx_uid;
    identity->modified = nanoseconds(sx.stx_mtime);
    identity->changed = nanoseconds(sx.stx_ctime);
}

// Takes the exclusive lock, waiting for it unless wait is false; false when it is not held.
bool lockExclusive(int fd, bool wait)
{
    while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// One look at a file, by descriptor (empty path) or by path, following links unless
// told not to.
bool lookAt(int fd, const char* path, crt::FileIdentity* identity, int flags = 0)
{
    struct statx sx;
    if (statx(fd, path, *path ? flags : AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    identityOf(sx, identity);
    return true;
}

// Opens without ever blocking on a FIFO or device, and never opens a folder. With lock,
// a regular file other than own is held under an exclusive lock before it is looked at.
int openNonBlocking(const char* path, int flags, mode_t mode = 0666, crt::FileIdentity* identity = nullptr,
                    bool lock = false, const crt::FileIdentity* own = nullptr, bool wait = true)
{
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // Nobody else holds it, almost always: one call, and one look after it. Only a lock
    // another holder has is waited for; a filesystem that gives no locks at all (NFS
    // without its lock service) has its files flipped unlocked, as before there were locks.
    bool heldByAnother = lock && !lockExclusive(fd, false) && errno == EWOULDBLOCK;
    crt::FileIdentity seen;
    bool looked = lookAt(fd, "", &seen);
    if (looked && heldByAnother && seen.regular && !(own && crt::sameFile(seen, *own))) {
        if (!wait || !lockExclusive(fd, true)) {
            ::close(fd);
            errno = wait ? errno : EWOULDBLOCK;
            return -1;
        }
        looked = lookAt(fd, "", &seen);
    }
    if (!looked || seen.directory) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    // Regular files ignore the flag; a FIFO or device gets ordinary blocking reads back.
    if (!seen.regular)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (identity)
        *identity = seen;
    return fd;
}

int openFlags(int flags)
{
    return (flags & 3) == _O_WRONLY ? O_WRONLY : (flags & 3) == _O_RDWR ? O_RDWR : O_RDONLY;
}

} // namespace

int _open(const char* path, int flags) { return path ? openNonBlocking(path, openFlags(flags)) : -1; }

int _close(int fd) { return fd >= 0 ? ::close(fd) : -1; }

int64_t _filelength(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int _chsize(int fd, int64_t size)
{
    return fd >= 0 && size >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : -1;
}

int _dup(int fd) { return fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1; }

int _chdir(const char* path) { return path && ::chdir(path) == 0 ? 0 : -1; }

char* _getcwd(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    return ::getcwd(buffer, static_cast<size_t>(size));
}

char* _strdate(char* buffer)
{
    std::tm t = crt::localNow();
    std::snprintf(buffer, 9, "%02u/%02u/%02u", unsigned(t.tm_mon + 1) % 100, unsigned(t.tm_mday) % 100, unsigned(t.tm_year) % 100);
    return buffer;
}

char* _strtime(char* buffer)
{
    std::tm t = crt::localNow();
    std::snprintf(buffer, 9, "%02u:%02u:%02u", unsigned(t.tm_hour) % 100, unsigned(t.tm_min) % 100, unsigned(t.tm_sec) % 100);
    return buffer;
}

void _tzset() { ::tzset(); }

int _mbscmp(const unsigned char* a, const unsigned char* b)
{
    int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

namespace crt {

std::tm localNow()
{
    std::time_t now = platform::seams().clock ? platform::seams().clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int atoi(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

std::FILE* openTextStream(int fd);

std::FILE* fopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    bool plus = false, binary = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            plus = true;
        else if (*m == 'b')
            binary = true;
        else if (*m != 't')
            break;
    }
    int flags;
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    int fd = openNonBlocking(path, flags);
    if (fd < 0)
        return nullptr;
    if (!binary && mode[0] != 'r' && !plus)
        return openTextStream(fd);
    char hostMode[4] = {mode[0], plus ? '+' : '\0', '\0', '\0'};
    std::FILE* stream = fdopen(fd, hostMode);
    if (!stream)
        ::close(fd);
    return stream;
}

int openFile(const char* path, int flags, FileIdentity* identity)
{
    return path ? openNonBlocking(path, openFlags(flags), 0666, identity) : -1;
}

int openFileLocked(const char* path, int flags, FileIdentity* identity, const FileIdentity* own, bool wait)
{
    return path ? openNonBlocking(path, openFlags(flags), 0666, identity, true, own, wait) : -1;
}

namespace {

// Whether the file open at fd is the user's own regular file with one link.
enum class PrivateFile { Fit, SecondLink, Unfit };

PrivateFile lookAtPrivate(int fd, FileIdentity* seen)
{
    if (!lookAt(fd, "", seen) || !seen->regular || !ownedByUser(*seen))
        return PrivateFile::Unfit;
    return seen->names == 1 ? PrivateFile::Fit : PrivateFile::SecondLink;
}

// openPrivate's file. With lockWait, the file is held under the exclusive lock (waited
// for when it is true) before the one look that decides whether it is fit, so that what
// is seen is what the lock's last holder left.
int openOwn(const char* path, FileIdentity* identity, bool create, std::optional<bool> lockWait)
{
    if (!path)
        return -1;
    // A second link would make every write a write to another file: the name is taken
    // from it, which leaves that file as it is, and a new one made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::open(path, kFlags);
        // A file made here is synced into its folder: a record on the disk must not
        // outlive the name it was written under.
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(path, kFlags | O_CREAT | O_EXCL, 0600);
            if (fd >= 0)
                syncFolderOf(path);
            else if (errno == EEXIST)
                fd = ::open(path, kFlags);
        }
        if (fd < 0)
            return -1;
        if (lockWait && !lockExclusive(fd, *lockWait)) {
            ::close(fd);
            return -1;
        }
        FileIdentity seen;
        PrivateFile fit = lookAtPrivate(fd, &seen);
        if (fit == PrivateFile::Fit) {
            if (identity)
                *identity = seen;
            return fd;
        }
        ::close(fd);
        if (fit == PrivateFile::Unfit || !create || ::unlink(path) != 0)
            return -1;
    }
    return -1;
}

} // namespace

int openPrivate(const char* path, FileIdentity* identity, bool create)
{
    return openOwn(path, identity, create, std::nullopt);
}

int openLocked(const char* path, FileIdentity* identity, bool wait)
{
    // Whoever held the lock before may have put the file aside under another name and
    // left a new one at the path, so the path is looked at again once the lock is held.
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileIdentity seen, atPath;
        int fd = openOwn(path, &seen, true, wait);
        if (fd < 0)
            return -1;
        if (lookAt(AT_FDCWD, path, &atPath) && sameFile(seen, atPath)) {
            if ((seen.mode & 07777) != 0600)
                fchmod(fd, 0600);
            if (identity)
                *identity = seen;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

bool renameNoReplace(const char* from, const char* to)
{
    if (!from || !to || renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0)
        return false;
    // A rename not yet on the disk could come back as the old name after a power cut,
    // pairing the record with the wrong temp file.
    syncFolderOf(to);
    return true;
}

int64_t readAt(int fd, void* buffer, size_t size, int64_t offset)
{
    for (;;) {
        ssize_t n = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

namespace {
// Goes on after a short write and after a signal, until every byte is written or a write
// fails; writeSome(bytes, size, written so far) is one write.
template <typename WriteSome> bool writeFully(const void* data, size_t size, WriteSome writeSome)
{
    auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        ssize_t n = writeSome(bytes + done, size - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool writeAll(int fd, const void* data, size_t size)
{
    return writeFully(data, size, [fd](const char* bytes, size_t n, size_t) { return ::write(fd, bytes, n); });
}

bool writeAt(int fd, const void* data, size_t size, int64_t offset)
{
    return writeFully(data, size, [fd, offset](const char* bytes, size_t n, size_t done) {
        return pwrite(fd, bytes, n, static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
}

bool fileIdentity(int fd, FileIdentity* identity) { return fd >= 0 && identity && lookAt(fd, "", identity); }

bool fileIdentity(const char* path, FileIdentity* identity)
{
    return path && *path && identity && lookAt(AT_FDCWD, path, identity);
}

bool entryIdentity(const char* path, FileIdentity* identity)
{
    return path && *path && identity && lookAt(AT_FDCWD, path, identity, AT_SYMLINK_NOFOLLOW);
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && (a.birth == 0 || b.birth == 0 || a.birth == b.birth);
}

bool ownedByUser(const FileIdentity& identity) { return identity.owner == geteuid(); }

bool unchangedSince(const FileIdentity& before, const FileIdentity& now)
{
    return sameFile(before, now) && before.length == now.length && before.modified == now.modified &&
           before.changed == now.changed;
}

// A plain exit on a worker thread while the user-interface thread runs races the static
// destructors against it, so a worker hands its exit over and waits to be ended.
void exit(int status)
{
    std::fflush(nullptr);
    platform::Backend* backend = platform::currentBackend();
    if (backend && !backend->isUiThread()) {
        backend->postToUiThread([status] { std::exit(status); });
        for (;;)
            pause();
    }
    std::exit(status);
}

} // namespace crt

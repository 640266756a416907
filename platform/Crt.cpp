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
    identity->birth = sx.stx_mask & STATX_BTIME
                          ? static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
                          : 0;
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

// Opens without ever blocking on a FIFO or device, and never opens a folder.
int openNonBlocking(const char* path, int flags, mode_t mode = 0666, crt::FileIdentity* identity = nullptr)
{
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    crt::FileIdentity seen;
    if (!lookAt(fd, "", &seen) || seen.directory) {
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

std::tm localNow()
{
    std::time_t now = platform::seams().clock ? platform::seams().clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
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
    std::tm t = localNow();
    std::snprintf(buffer, 9, "%02u/%02u/%02u", unsigned(t.tm_mon + 1) % 100, unsigned(t.tm_mday) % 100, unsigned(t.tm_year) % 100);
    return buffer;
}

char* _strtime(char* buffer)
{
    std::tm t = localNow();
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

int openPrivate(const char* path)
{
    return path ? ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600) : -1;
}

int openLocked(const char* path, FileIdentity* identity, bool wait)
{
    int fd = openPrivate(path);
    if (fd < 0)
        return -1;
    // Looked at once the lock is held: whoever held it before may have changed it.
    bool ok = true;
    while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0 && (ok = errno == EINTR))
        ;
    struct statx sx;
    ok = ok && statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 && S_ISREG(sx.stx_mode);
    if (ok && (sx.stx_mode & 07777) != 0600)
        fchmod(fd, 0600);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    if (identity)
        identityOf(sx, identity);
    return fd;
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

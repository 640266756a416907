// Copying and the current directory.
#include "platform/crt.h"
#include "platform/win32.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes the first length bytes of in over out, which had size bytes, and cuts what is
// left of it beyond them. The kernel copies; the bytes never pass through the program.
bool copyContent(int in, int out, int64_t length, int64_t size)
{
    off_t offset = 0;
    while (offset < length) {
        ssize_t n = sendfile(out, in, &offset, static_cast<size_t>(std::min<int64_t>(length - offset, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
    }
    // Cutting to the length the file already has would still write its metadata.
    return size <= length || ftruncate(out, static_cast<off_t>(length)) == 0;
}

// A target that is there is written over in place, so it keeps its inode, owner and links.
bool copyInto(int in, int64_t length, const char* target, int createFlags)
{
    int out = ::open(target, O_WRONLY | O_CLOEXEC | O_NONBLOCK | createFlags, 0666);
    if (out < 0)
        return false;
    struct stat st;
    bool ok = fstat(out, &st) == 0 && S_ISREG(st.st_mode) && copyContent(in, out, length, st.st_size);
    if (close(out) != 0)
        ok = false;
    return ok;
}

} // namespace

// Every write is checked.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists)
{
    if (!source || !target)
        return FALSE;
    int in = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FALSE;
    struct stat st;
    bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
              copyInto(in, st.st_size, target, O_CREAT | (failIfExists ? O_EXCL : 0));
    close(in);
    return ok ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    return path && chdir(path) == 0 ? TRUE : FALSE;
}

namespace crt {

bool copyOver(int source, int64_t length, const char* target)
{
    return source >= 0 && length >= 0 && target && copyInto(source, length, target, 0);
}

} // namespace crt

// Copying and the current directory.
#include "platform/win32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// Replaces the target's content by the source's in place, so the target keeps its
// inode, owner and links. Every write is checked.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists)
{
    int in = open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FALSE;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (failIfExists ? O_EXCL : 0);
    int out = open(target, flags, 0666);
    struct stat st;
    bool ok = out >= 0 && fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    off_t copied = 0;
    while (ok && copied < st.st_size) {
        ssize_t n = sendfile(out, in, nullptr, static_cast<size_t>(std::min<off_t>(st.st_size - copied, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            copied += n;
    }
    // Cutting to the length the file already has would still write its metadata.
    struct stat written;
    if (ok && (fstat(out, &written) != 0 || written.st_size != copied))
        ok = ftruncate(out, copied) == 0;
    if (out >= 0 && close(out) != 0)
        ok = false;
    close(in);
    return ok ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    return path && chdir(path) == 0 ? TRUE : FALSE;
}

// The Windows directory, copying and the current directory.
#include "platform/win32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// A private per-user folder stands in for the Windows directory.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    std::string dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        dir = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = std::string(home) + "/.local/state";
    else
        return 0;
    dir += "/flip";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        // Make every missing level; the last one is private.
        for (size_t at = 1; at != std::string::npos;) {
            at = dir.find('/', at + 1);
            std::string level = dir.substr(0, at);
            if (mkdir(level.c_str(), at == std::string::npos ? 0700 : 0755) != 0 && errno != EEXIST)
                return 0;
        }
        if (stat(dir.c_str(), &st) != 0)
            return 0;
    }
    if (!S_ISDIR(st.st_mode))
        return 0;
    if (dir.size() + 1 > size)
        return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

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

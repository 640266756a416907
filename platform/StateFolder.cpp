// The Windows directory: a private per-user folder stands in for it,
// ${XDG_STATE_HOME:-$HOME/.local/state}/flip, made with mode 0700 when it is looked up.
// What flip writes there is the clear content of the files it flips, and what it finds
// there it may copy over them, so the folder is used only when nobody else can have put
// anything in it or can swap it: a real folder of the user's own, in a folder that
// others cannot write to (or that keeps their entries apart, as a sticky /tmp does).
#include "platform/crt.h"
#include "platform/win32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string stateFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/flip";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/flip";
    return std::string();
}

// Makes every missing level above the folder, each synced into the level above it.
bool makeLevelsAbove(const std::string& dir)
{
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        std::string level = dir.substr(0, at);
        if (mkdir(level.c_str(), 0755) == 0)
            crt::syncFolderOf(level.c_str());
        else if (errno != EEXIST)
            return false;
    }
    return true;
}

// Nobody but the user and the system can add, remove or rename entries in it.
bool closedToOthers(const std::string& folder)
{
    struct stat st;
    if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    bool ownersOnly = st.st_uid == geteuid() || st.st_uid == 0;
    return ownersOnly && (!(st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_mode & S_ISVTX));
}

std::string parentOf(const std::string& dir) { return dir.substr(0, dir.rfind('/')); }

// The folder itself, as seen, is the user's own real folder, in a parent closed to
// others. A folder of the user's own that others may read or enter is made private, as
// its files are.
bool trusted(const std::string& dir, const struct stat& own)
{
    if (!S_ISDIR(own.st_mode) || own.st_uid != geteuid() || !closedToOthers(parentOf(dir)))
        return false;
    return !(own.st_mode & 077) || chmod(dir.c_str(), own.st_mode & 0700) == 0;
}

// The folder into the buffer when it is one to trust; the length, or the size needed, or
// 0. With make, a missing folder is made, only where nobody else can have made it first
// or take it away.
unsigned int lookUp(bool make, char* buffer, unsigned int size)
{
    std::string dir = stateFolder();
    if (dir.empty())
        return 0;
    struct stat seen;
    bool there = lstat(dir.c_str(), &seen) == 0;
    if (!there && make && errno == ENOENT && makeLevelsAbove(dir) && closedToOthers(parentOf(dir))) {
        // Synced at once: a temp file and record synced inside a folder that a power cut
        // takes back would be lost with it.
        if (mkdir(dir.c_str(), 0700) == 0)
            crt::syncFolderOf(dir.c_str());
        there = lstat(dir.c_str(), &seen) == 0;
    }
    if (!there || !trusted(dir, seen))
        return 0;
    if (dir.size() + 1 > size)
        return static_cast<unsigned int>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<unsigned int>(dir.size());
}

} // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return lookUp(true, buffer, size); }

namespace crt {

unsigned int findWindowsDirectory(char* buffer, unsigned int size) { return lookUp(false, buffer, size); }

} // namespace crt

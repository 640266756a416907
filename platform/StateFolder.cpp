// The Windows directory: a private per-user folder stands in for it,
// ${XDG_STATE_HOME:-$HOME/.local/state}/flip, made with mode 0700 when it is looked up.
#include "platform/crt.h"
#include "platform/win32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

std::string stateFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/flip";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/flip";
    return std::string();
}

// Makes every missing level of the folder; the last one is private.
bool makeFolder(const std::string& dir)
{
    for (size_t at = 1; at != std::string::npos;) {
        at = dir.find('/', at + 1);
        std::string level = dir.substr(0, at);
        if (mkdir(level.c_str(), at == std::string::npos ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The folder into the buffer when it is one; the length, or the size needed, or 0.
unsigned int report(const std::string& dir, char* buffer, unsigned int size)
{
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    if (dir.size() + 1 > size)
        return static_cast<unsigned int>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<unsigned int>(dir.size());
}

} // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    std::string dir = stateFolder();
    if (UINT length = report(dir, buffer, size))
        return length;
    return !dir.empty() && makeFolder(dir) ? report(dir, buffer, size) : 0;
}

namespace crt {

unsigned int findWindowsDirectory(char* buffer, unsigned int size) { return report(stateFolder(), buffer, size); }

} // namespace crt

// The Windows directory's place, for readers that must not make it.
#include "platform/crt.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace crt {

unsigned int findWindowsDirectory(char* buffer, unsigned int size)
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
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    if (dir.size() + 1 > size)
        return static_cast<unsigned int>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<unsigned int>(dir.size());
}

} // namespace crt

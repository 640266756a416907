// Starting other programs: always from an argument vector, never through a shell.
#include "platform/Seams.h"
#include "platform/win32.h"

#include <string>
#include <vector>

namespace {

// Splits a command line at blanks; double quotes group a part that holds blanks.
std::vector<std::string> splitCommandLine(const char* commandLine)
{
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false, any = false;
    for (const char* c = commandLine; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            any = true;
        } else if (*c == ' ' && !quoted) {
            if (any)
                parts.push_back(current);
            current.clear();
            any = false;
        } else {
            current += *c;
            any = true;
        }
    }
    if (any)
        parts.push_back(current);
    return parts;
}

bool launch(const std::vector<std::string>& argv)
{
    auto& seam = platform::seams().launch;
    return !argv.empty() && seam && seam(argv);
}

} // namespace

// Like the original, a result above 31 means the program was started.
UINT WinExec(LPCSTR commandLine, UINT)
{
    return commandLine && launch(splitCommandLine(commandLine)) ? 33 : 2;
}

// The "open" verb hands the file or address to the desktop's opener.
HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    std::string what = verb ? verb : "open";
    bool started = what == "open" && file && launch({"xdg-open", file});
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(started ? 42 : 2));
}

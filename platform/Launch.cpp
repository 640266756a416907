// Starting other programs: always from an argument vector, never through a shell, and
// never waiting for them.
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

bool launch(const std::vector<std::string>& argv, std::function<void(bool succeeded)> ended)
{
    auto& seam = platform::seams().launch;
    return !argv.empty() && seam && seam(argv, std::move(ended));
}

} // namespace

void WinExecNotify(LPCSTR commandLine, UINT, HWND notify, UINT message)
{
    auto failed = [notify, message] { PostMessageA(notify, message, 0, 0); };
    bool started = commandLine && launch(splitCommandLine(commandLine), [failed](bool succeeded) {
        if (!succeeded)
            failed();
    });
    if (!started)
        failed();
}

// The "open" verb hands the file or address to the desktop's opener.
HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    std::string what = verb ? verb : "open";
    bool started = what == "open" && file && launch({"xdg-open", file}, nullptr);
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(started ? 42 : 2));
}

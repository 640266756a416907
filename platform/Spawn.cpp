// The real launcher: starts a program from an argument vector, without a shell, and
// reports whether it could be started and did not fail straight away.
#include "platform/ApplicationHost.h"
#include "platform/Backend.h"
#include "platform/Seams.h"

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

constexpr auto kFailureWindow = std::chrono::milliseconds(1500);
constexpr int kPollMilliseconds = 20;

// On the user-interface thread the dialog keeps painting and answering clicks while
// the launcher waits; elsewhere the caller just sleeps.
void waitAMoment()
{
    Backend* backend = currentBackend();
    if (backend && backend->isUiThread())
        ApplicationHost::processEvents(kPollMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
}

} // namespace

bool spawnProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // An opener such as xdg-open hands over and exits at once; its status says
    // whether the hand-over worked. One that keeps running has started.
    auto end = std::chrono::steady_clock::now() + kFailureWindow;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        waitAMoment();
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace platform

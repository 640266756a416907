// The real launcher: starts a program from an argument vector, without a shell, and
// never waits for it; a thread of its own reaps it and tells how it ended.
#include "platform/Seams.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

bool spawnProgram(const std::vector<std::string>& argv, std::function<void(bool succeeded)> ended)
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
    // An opener such as xdg-open hands over and exits; its status says whether the
    // hand-over worked. One that keeps running is reaped whenever it ends.
    auto reap = [pid, ended = std::move(ended)] {
        int status = 0;
        pid_t done;
        do
            done = waitpid(pid, &status, 0);
        while (done < 0 && errno == EINTR);
        if (ended)
            ended(done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    try {
        std::thread(std::move(reap)).detach();
    } catch (...) {
        // No thread to watch it: the program runs all the same, unwatched.
    }
    return true;
}

} // namespace platform

/*
 * Starts one test of this same binary again in a forked child, by executing /proc/self/exe with a
 * gtest filter naming that test and setting FLIP_CHILD_SCENARIO so that isChildScenario returns
 * true there. The parent polls the child without blocking. It kills the child with SIGKILL on
 * time-out or as soon as the caller's condition holds; otherwise it collects the exit status and
 * whatever the child wrote to stderr. Both public entry points go through runChild and differ only
 * in whether a kill condition is passed.
 */
#include "ChildRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

bool isChildScenario(const std::string& testName)
{
    // False when the variable is unset, and true only for an exact match with the test name.
    const char* scenario = std::getenv("FLIP_CHILD_SCENARIO");
    return scenario && testName == scenario;
}

namespace {

ChildResult runChild(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& environment,
                     std::chrono::microseconds timeout, const std::function<bool()>& killWhen)
{
    ChildResult result;
    // mkstemp fills in the XXXXXX in this array itself, so errorsTemplate then holds the real name
    // that both cleanup paths unlink.
    char errorsTemplate[] = "/tmp/flip-child-errors-XXXXXX";
    int errorsFd = mkstemp(errorsTemplate);
    if (errorsFd < 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        // The child's stderr shares the temp file's open description with the parent, and its
        // stdout is discarded.
        dup2(errorsFd, 2);
        int nullFd = open("/dev/null", O_WRONLY);
        dup2(nullFd, 1);
        setenv("FLIP_CHILD_SCENARIO", testName.c_str(), 1);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::string filter = "--gtest_filter=" + testName;
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter.data(), nullptr};
        execve(self, argv, environ);
        // Reached only when execve fails; _exit skips atexit handlers and static destructors in
        // the forked copy.
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        bool killNow = killWhen && killWhen();
        if (killNow || std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(errorsFd);
            unlink(errorsTemplate);
            // On a plain time-out, exited and killed both stay false, status stays -1 and errors
            // stays empty.
            result.killed = killNow;
            return result;
        }
        // A kill at a chosen moment needs a finer wait than a time-out does.
        std::this_thread::sleep_for(killWhen ? std::chrono::microseconds(50) : std::chrono::milliseconds(10));
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    // The child's writes moved the shared file offset to the end, so the parent rewinds before
    // reading.
    lseek(errorsFd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(errorsFd, buffer, sizeof buffer)) > 0;)
        result.errors.append(buffer, static_cast<size_t>(n));
    close(errorsFd);
    unlink(errorsTemplate);
    return result;
}

} // namespace

ChildResult runChildTest(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& environment,
                         int timeoutSeconds)
{
    return runChild(testName, environment, std::chrono::seconds(timeoutSeconds), nullptr);
}

ChildResult runChildTestKilledWhen(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& environment,
                                   const std::function<bool()>& condition, int timeoutSeconds)
{
    return runChild(testName, environment, std::chrono::seconds(timeoutSeconds), condition);
}

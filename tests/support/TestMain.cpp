// Every test program starts here: the real layer on Qt's offscreen platform, run as an
// ordinary user so that file permissions mean what they mean to a person.
#include "platform/ApplicationHost.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void dropRootPrivileges()
{
    // Pictures the tests keep go here, writable after the drop.
    mkdir(FLIP_BINARY_DIR "/test-artifacts", 0777);
    chmod(FLIP_BINARY_DIR "/test-artifacts", 0777);
    if (geteuid() != 0)
        return;
    constexpr uid_t kNobody = 65534;
    std::string home = "/tmp/flip-test-home-" + std::to_string(getpid());
    mkdir(home.c_str(), 0700);
    if (chown(home.c_str(), kNobody, kNobody) != 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        std::fprintf(stderr, "tests: cannot run as an ordinary user\n");
        std::exit(2);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
}

bool g_testsFinished = false;

// A program that ends the process from inside a test (exit(0) from a fatal ending, say)
// would otherwise end with status 0 and pass. Only the child processes of ChildRun are
// meant to end that way.
void failAnEarlyExit()
{
    if (!g_testsFinished && !std::getenv("FLIP_CHILD_SCENARIO")) {
        std::fprintf(stderr, "tests: the process was ended before its tests were done\n");
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    dropRootPrivileges();
    ::testing::InitGoogleTest(&argc, argv);
    platform::ApplicationHost host(argc, argv);
    std::atexit(failAnEarlyExit);
    int status = RUN_ALL_TESTS();
    g_testsFinished = true;
    return status;
}

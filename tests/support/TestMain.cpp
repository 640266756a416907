// Every test program starts here: the real layer on Qt's offscreen platform, run as an
// ordinary user so that file permissions mean what they mean to a person, inside a
// private folder of its own (RunFolder.h).
#include "RunFolder.h"
#include "platform/ApplicationHost.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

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
    if (std::optional<int> status = runTestsInPrivateFolder())
        return *status;
    ::testing::InitGoogleTest(&argc, argv);
    platform::ApplicationHost host(argc, argv);
    std::atexit(failAnEarlyExit);
    int status = RUN_ALL_TESTS();
    g_testsFinished = true;
    return status;
}

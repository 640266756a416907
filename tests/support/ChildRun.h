// Runs one test of this same test program in a child process, for behaviour that ends
// the process (exit(0) from a command, a fatal failure). The child sees FLIP_CHILD_SCENARIO
// and the extra environment; the parent gets its exit status and what it wrote to stderr.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ChildResult {
    bool exited = false; // ended normally, not by a signal or the time-out
    int status = -1;
    std::string errors;
    bool killed = false; // by the SIGKILL of runChildTestKilledWhen
};

ChildResult runChildTest(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& environment = {},
                         int timeoutSeconds = 60);

// Like runChildTest, but kills the child with SIGKILL once the condition (polled every
// few microseconds) holds, unless it has ended by then.
ChildResult runChildTestKilledWhen(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& environment,
                                   const std::function<bool()>& condition, int timeoutSeconds = 60);

// True in the child started by runChildTest for this scenario.
bool isChildScenario(const std::string& testName);

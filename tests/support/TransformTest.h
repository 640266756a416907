// The fixture for the per-file transforms, called on the user-interface thread: it
// records every count the remaining box is given and every line logged, and can act
// at those moments (to change a file under a transform, say).
#pragma once

#include "FlipTest.h"
#include "MessageSpy.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class TransformTest : public FlipTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static mode_t modeOf(const std::string& path); // permission bits, or mode_t(-1) when missing
    // A file of this content and mode at path("name").
    std::string makeFile(const std::string& name, const std::string& content, mode_t mode = 0644);
    void writeTempFile(const std::string& content); // as an earlier transform left it

    // Things at a path that are no plain file: a folder, a FIFO and a listening socket
    // in the test's folder (the socket closes with the object).
    struct NonPlainFiles {
        std::string folder, fifo, socket;
        int listener = -1;
        ~NonPlainFiles();
    };
    void makeNonPlainFiles(NonPlainFiles& made);
    // What a child scenario was given in its environment; empty when unset.
    static std::string env(const char* name);

    std::vector<std::string> counts; // texts the remaining box was given, in order
    std::function<void(const std::string& count)> onCount;
    std::function<void(const std::string& line)> onLogLine;

private:
    std::unique_ptr<MessageSpy> m_spy;
};

// The name of the running test, as runChildTest wants it.
std::string currentTestName();

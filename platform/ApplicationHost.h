// Starts the toolkit and installs the backend and the real seams. main() and the tests
// make one; nothing of the toolkit shows through.
#pragma once

#include <memory>

namespace platform {

class ApplicationHost {
public:
    ApplicationHost(int& argc, char** argv);
    ~ApplicationHost();
    ApplicationHost(const ApplicationHost&) = delete;
    ApplicationHost& operator=(const ApplicationHost&) = delete;

    // Handles pending events of the user-interface thread (tests pump with it).
    static void processEvents(int milliseconds = 0);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform

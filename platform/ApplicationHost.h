// Starts the toolkit and installs the backend and the real seams. main() and the tests
// make one; nothing of the toolkit shows through.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class ApplicationHost {
public:
    ApplicationHost(int& argc, char** argv);
    ~ApplicationHost();
    ApplicationHost(const ApplicationHost&) = delete;
    ApplicationHost& operator=(const ApplicationHost&) = delete;

    // Handles pending events of the user-interface thread (tests pump with it).
    static void processEvents(int milliseconds = 0);
    // Serves events until done() holds, checked every millisecond, or the time is up.
    static void runUntil(const std::function<bool()>& done, int milliseconds);

    // Renders a window as it is on screen into a PNG file (tests keep it as a picture).
    static bool saveWindowImage(HWND window, const std::string& pngPath);
    // The colour of one pixel of a window's rendering, as RGB.
    static COLORREF windowPixel(HWND window, int x, int y);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform

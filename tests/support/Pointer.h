// A person's pointer for the tests: moves, presses and releases of the left button fed
// to the toolkit's top-level window, so that they are routed as real input is, to the
// widget under the pointer or to the one that grabbed the mouse. The pointer's screen
// position (GetCursorPos) follows.
#pragma once

#include "platform/win32.h"

#include <vector>

void movePointer(POINT screen);
void pressPointer(POINT screen);
void releasePointer(POINT screen);
// Press and release at one place.
void clickPointer(POINT screen);

// The middle of a window on the screen.
POINT centreOf(HWND window);

// A window as it is drawn now, one RGB value per pixel, row by row.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
WindowImage renderWindow(HWND window);

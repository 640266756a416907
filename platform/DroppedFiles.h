// Files handed to a window from outside: dropped on it, or named on the command line.
// They arrive as WM_DROPFILES, whose wParam is an HDROP: DragQueryFileA reads its paths,
// DragFinish releases it.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

typedef struct HDROP__* HDROP;

#define WM_DROPFILES 0x0233
#define WS_EX_ACCEPTFILES 0x00000010u

// A window that accepts files takes those dropped on it or on its controls.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF: the number of paths. Otherwise the length of that path without
// its terminating zero, copied with the zero into file when file is not null and size
// holds it. A path that does not fit is never cut: file is emptied and 0 returned.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size);
void DragFinish(HDROP drop);

// The paths the program was started with, each made full against the current folder,
// as a drop; null when there are none. Every call makes a new one.
HDROP CommandLineDrop();

namespace platform {
HDROP makeDrop(std::vector<std::string> paths);
// main() records the paths the program was started with, in the order given.
void setCommandLine(std::vector<std::string> paths);
} // namespace platform

// The static class: text, icon or bitmap. With SS_NOTIFY a click reaches the parent.
#include "platform/WindowRecord.h"

namespace platform {

LRESULT staticClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace platform

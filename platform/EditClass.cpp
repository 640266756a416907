// The edit class: its text is the record's text, kept in step with what is typed.
#include "platform/WindowRecord.h"

namespace platform {

LRESULT editClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void viewTextEdited(HWND hwnd, const std::string& text)
{
    if (WindowRecord* r = record(hwnd))
        r->text = text;
}

} // namespace platform

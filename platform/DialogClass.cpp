// The dialog class: closing asks for IDCANCEL, and Enter and Esc follow the dialog
// rules: Esc is IDCANCEL; Enter clicks the focused push button, else the default push
// button, else it is IDOK.
#include "platform/WindowRecord.h"

namespace platform {

LRESULT dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        return SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

static bool isPushButton(const WindowRecord* r)
{
    DWORD type = r->style & BS_TYPEMASK;
    return r->windowClass == WindowClass::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

void viewDialogKey(HWND dialog, int key)
{
    WindowRecord* d = record(dialog);
    if (!d)
        return;
    if (key == IDOK) {
        WindowRecord* focused = record(GetFocus());
        if (focused && focused->parent == d && isPushButton(focused)) {
            SendMessageA(handle(focused), BM_CLICK, 0, 0);
            return;
        }
        for (WindowRecord* child : d->children)
            if (child->windowClass == WindowClass::Button && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                SendMessageA(handle(child), BM_CLICK, 0, 0);
                return;
            }
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(key, BN_CLICKED), 0);
}

void viewCloseRequested(HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }

// A person or the window manager moved the dialog: window rectangles, coordinates and
// dialogs centred on it go by where it is now.
void viewMoved(HWND dialog, RECT screen)
{
    if (WindowRecord* d = record(dialog))
        d->rect = screen;
}

LRESULT buttonClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT editClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT staticClassProc(HWND, UINT, WPARAM, LPARAM);

WNDPROC classProcedure(WindowClass windowClass)
{
    switch (windowClass) {
    case WindowClass::Dialog: return dialogClassProc;
    case WindowClass::Button: return buttonClassProc;
    case WindowClass::Edit: return editClassProc;
    case WindowClass::ListBox: return listBoxClassProc;
    case WindowClass::Static: return staticClassProc;
    }
    return DefWindowProcA;
}

} // namespace platform

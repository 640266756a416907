// The button class: push buttons, auto check boxes and auto radio buttons.
#include "platform/WindowRecord.h"

namespace platform {

namespace {

DWORD buttonType(const WindowRecord* r) { return r->style & BS_TYPEMASK; }

void setCheck(WindowRecord* r, int check)
{
    if (r->check != check) {
        r->check = check;
        notifyView(r, ViewAspect::Check);
    }
}

// The radio buttons of one group: from the nearest control with WS_GROUP at or before
// this one up to the next control with WS_GROUP.
void checkRadioInGroup(WindowRecord* r)
{
    if (!r->parent) {
        setCheck(r, BST_CHECKED);
        return;
    }
    auto& siblings = r->parent->children;
    size_t at = 0;
    while (siblings[at] != r)
        ++at;
    size_t first = at;
    while (first > 0 && !(siblings[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        WindowRecord* s = siblings[i];
        if (i > first && (s->style & WS_GROUP))
            break;
        if (s->windowClass == WindowClass::Button && buttonType(s) == BS_AUTORADIOBUTTON)
            setCheck(s, s == r ? BST_CHECKED : BST_UNCHECKED);
    }
}

void click(HWND hwnd)
{
    WindowRecord* r = record(hwnd);
    if (!r || !r->enabled)
        return;
    if (buttonType(r) == BS_AUTOCHECKBOX)
        setCheck(r, r->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (buttonType(r) == BS_AUTORADIOBUTTON)
        checkRadioInGroup(r);
    if (r->parent)
        SendMessageA(handle(r->parent), WM_COMMAND, MAKEWPARAM(r->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

} // namespace

LRESULT buttonClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = record(hwnd);
    if (!r)
        return 0;
    switch (message) {
    case BM_GETCHECK:
        return r->check;
    case BM_SETCHECK:
        setCheck(r, static_cast<int>(wParam));
        return 0;
    case BM_CLICK:
        click(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void viewClicked(HWND hwnd) { SendMessageA(hwnd, BM_CLICK, 0, 0); }

} // namespace platform

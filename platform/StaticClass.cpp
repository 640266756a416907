// The static class: text, icon or bitmap, painted with the drawing functions so that a
// procedure installed in front of this one can paint instead. With SS_NOTIFY it takes
// the mouse and reports a click to its parent; without it the mouse passes through.
#include "platform/DialogColours.h"
#include "platform/PaintDevice.h"
#include "platform/WindowRecord.h"

namespace platform {

namespace {

void paint(HWND hwnd, const WindowRecord* r)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    switch (r->style & SS_TYPEMASK) {
    case SS_ICON:
        DrawIcon(dc, 0, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(r->imageResource)));
        break;
    case SS_BITMAP:
        drawBitmap(dc, 0, 0, r->imageResource);
        break;
    default: {
        SelectObject(dc, r->font);
        SetTextColor(dc, dialogColours().text);
        SetBkMode(dc, TRANSPARENT);
        RECT client;
        GetClientRect(hwnd, &client);
        DrawTextA(dc, r->text.c_str(), -1, &client, DT_LEFT | DT_WORDBREAK);
        break;
    }
    }
    EndPaint(hwnd, &ps);
}

bool inClientArea(const WindowRecord* r, LPARAM position)
{
    int x = static_cast<short>(LOWORD(static_cast<uintptr_t>(position)));
    int y = static_cast<short>(HIWORD(static_cast<uintptr_t>(position)));
    return x >= 0 && y >= 0 && x < r->rect.right - r->rect.left && y < r->rect.bottom - r->rect.top;
}

bool showsImage(const WindowRecord* r)
{
    DWORD type = r->style & SS_TYPEMASK;
    return r->windowClass == WindowClass::Static && (type == SS_ICON || type == SS_BITMAP);
}

} // namespace

LRESULT staticClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = record(hwnd);
    if (!r)
        return 0;
    switch (message) {
    case WM_PAINT:
        paint(hwnd, r);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    case WM_LBUTTONUP:
        // A subclass that keeps the release to itself keeps the click too.
        if ((r->style & SS_NOTIFY) && r->parent && inClientArea(r, lParam))
            SendMessageA(handle(r->parent), WM_COMMAND, MAKEWPARAM(r->id, STN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void setStaticImage(HWND control, int imageResource)
{
    onUiThread([&] {
        WindowRecord* r = record(control);
        if (!r)
            return;
        r->imageResource = imageResource;
        const ImageResource* image = findImageResource(imageResource);
        if (!image || !showsImage(r))
            return;
        // An icon static shows the icon at the system's icon size, a bitmap static the
        // bitmap at its own; either way the control takes that size.
        ImageSize size = (r->style & SS_TYPEMASK) == SS_ICON
                             ? ImageSize{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}
                             : imageSize(*image);
        r->rect.right = r->rect.left + size.width;
        r->rect.bottom = r->rect.top + size.height;
        notifyView(r, ViewAspect::Geometry);
    });
}

} // namespace platform

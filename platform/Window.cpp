// Window records and the generic window functions.
#include "platform/WindowRecord.h"

#include "platform/Seams.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace platform {

namespace {
// Every window created and not yet destroyed; record() accepts a handle only while its pointer is
// in here, so a destroyed window's HWND resolves to nullptr.
std::unordered_set<WindowRecord*>& liveWindows()
{
    static std::unordered_set<WindowRecord*> windows;
    return windows;
}
// These may outlive their window's record; GetCapture and GetFocus check them against the live set
// before returning them.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
WindowDestroyedHook g_destroyedHook = nullptr;
} // namespace

void setWindowDestroyedHook(WindowDestroyedHook hook) { g_destroyedHook = hook; }

WNDPROC classProcedure(WindowClass windowClass);

WindowRecord* record(HWND hwnd)
{
    auto* r = reinterpret_cast<WindowRecord*>(hwnd);
    return r && liveWindows().count(r) ? r : nullptr;
}

HWND handle(WindowRecord* record) { return reinterpret_cast<HWND>(record); }

// Nothing reaches the backend when none is current or the window has no view yet.
void notifyView(WindowRecord* r, ViewAspect aspect, int index)
{
    if (Backend* b = currentBackend(); b && r->view)
        b->updateView(r, aspect, index);
}

// WS_DISABLED and WS_VISIBLE in style set the enabled and visible flags. A parent or owner handle
// that is not a live window is stored as null, leaving the window top-level or unowned. The record
// joins the live set before createView, so handles given to the backend already resolve.
HWND createWindow(WindowClass windowClass, HWND parent, int id, const char* text, DWORD style,
                  DWORD exStyle, RECT rect, HWND owner)
{
    return onUiThread([&] {
        auto* r = new WindowRecord;
        r->windowClass = windowClass;
        r->id = id;
        r->text = text ? text : "";
        r->style = style;
        r->exStyle = exStyle;
        r->rect = rect;
        r->enabled = !(style & WS_DISABLED);
        r->visible = (style & WS_VISIBLE) != 0;
        r->proc = classProcedure(windowClass);
        r->parent = record(parent);
        r->owner = record(owner);
        if (r->parent)
            r->parent->children.push_back(r);
        liveWindows().insert(r);
        if (Backend* b = currentBackend())
            b->createView(r);
        return handle(r);
    });
}

} // namespace platform

using namespace platform;

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Delivered at once through the window's current procedure, so one installed with
    // SetWindowLongA receives it in place of the class procedure.
    return withRecord(hwnd, 0, [&](WindowRecord* r) { return CallWindowProcA(r->proc, hwnd, message, wParam, lParam); });
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window is looked up again at delivery, since it may be destroyed in between; without a
    // backend delivery happens at once on the calling thread.
    auto deliver = [=] {
        if (WindowRecord* r = record(hwnd))
            CallWindowProcA(r->proc, hwnd, message, wParam, lParam);
    };
    if (Backend* b = currentBackend())
        b->sendToUiThread(deliver);
    else
        deliver();
    return TRUE;
}

// What every window class shares: its text, its font and its destruction.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return withRecord(hwnd, 0, [&](WindowRecord* r) -> LRESULT {
        switch (message) {
        case WM_SETTEXT:
            r->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            notifyView(r, ViewAspect::Text);
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            int size = static_cast<int>(wParam);
            if (!buffer || size <= 0)
                return 0;
            // At most size - 1 bytes are copied and the buffer is always terminated, e.g. size 4
            // with text "hello" gives "hel" and returns 3.
            int n = std::min<int>(size - 1, static_cast<int>(r->text.size()));
            std::memcpy(buffer, r->text.data(), n);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(r->text.size());
        case WM_SETFONT:
            r->font = reinterpret_cast<HFONT>(wParam);
            notifyView(r, ViewAspect::Font);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(r->font);
        case WM_SETICON: {
            // ICON_BIG goes to slot 1, any other value to slot 0; the icon replaced is returned.
            int which = wParam == ICON_BIG ? 1 : 0;
            HICON old = r->icons[which];
            r->icons[which] = reinterpret_cast<HICON>(lParam);
            notifyView(r, ViewAspect::Icon);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
        }
    });
}

LONG_PTR GetWindowLongA(HWND hwnd, int index)
{
    return withRecord(hwnd, 0, [&](WindowRecord* r) -> LONG_PTR {
        switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(r->proc);
        case GWL_STYLE: return static_cast<LONG_PTR>(r->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(r->exStyle);
        case GWL_ID: return r->id;
        case GWL_USERDATA: return r->userData;
        // Unknown indices read 0; in SetWindowLongA they change nothing and return 0.
        default: return 0;
        }
    });
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value)
{
    return withRecord(hwnd, 0, [&](WindowRecord* r) {
        LONG_PTR old = 0;
        switch (index) {
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(r->proc);
            r->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(r->style);
            r->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(r->exStyle);
            r->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            old = r->id;
            r->id = static_cast<int>(value);
            break;
        case GWL_USERDATA:
            old = r->userData;
            r->userData = value;
            break;
        }
        return old;
    });
}

BOOL IsWindow(HWND hwnd)
{
    return withRecord(hwnd, FALSE, [](WindowRecord*) -> BOOL { return TRUE; });
}

HWND GetDlgItem(HWND dialog, int id)
{
    return withRecord(dialog, nullptr, [&](WindowRecord* r) -> HWND {
        // Only direct children are searched, in creation order, so with duplicate ids the first
        // one wins.
        for (WindowRecord* child : r->children)
            if (child->id == id)
                return handle(child);
        return nullptr;
    });
}

int GetDlgCtrlID(HWND hwnd)
{
    return withRecord(hwnd, 0, [](WindowRecord* r) { return r->id; });
}

// A control's parent, or the owner of a dialog.
HWND GetParent(HWND hwnd)
{
    return withRecord(hwnd, nullptr, [](WindowRecord* r) -> HWND {
        WindowRecord* above = r->parent ? r->parent : r->owner;
        return above ? handle(above) : nullptr;
    });
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        // The result is the old disabled state, not success: enabling a disabled window returns
        // TRUE. WM_ENABLE is sent only on a real change, after the view is told.
        BOOL wasDisabled = !r->enabled;
        if (r->enabled != bool(enable)) {
            r->enabled = enable;
            notifyView(r, ViewAspect::Enabled);
            SendMessageA(hwnd, WM_ENABLE, enable, 0);
        }
        return wasDisabled;
    });
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return withRecord(hwnd, FALSE, [](WindowRecord* r) -> BOOL { return r->enabled; });
}

BOOL ShowWindow(HWND hwnd, int command)
{
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        BOOL wasVisible = r->visible;
        // Every command but SW_HIDE shows. The WS_VISIBLE style bit is kept in step with the
        // visible flag, so GetWindowLongA(GWL_STYLE) agrees with it.
        bool show = command != SW_HIDE;
        if (r->visible != show) {
            r->visible = show;
            if (show)
                r->style |= WS_VISIBLE;
            else
                r->style &= ~WS_VISIBLE;
            notifyView(r, ViewAspect::Visible);
        }
        return wasVisible;
    });
}

BOOL IsWindowVisible(HWND hwnd)
{
    return withRecord(hwnd, FALSE, [](WindowRecord* r) -> BOOL {
        // Visible only when the window and every ancestor are, e.g. a shown control in a hidden
        // dialog reads FALSE.
        for (; r; r = r->parent)
            if (!r->visible)
                return FALSE;
        return TRUE;
    });
}

BOOL DestroyWindow(HWND hwnd)
{
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        // Guards re-entry: a WM_DESTROY handler that destroys the same window again gets FALSE.
        if (r->destroying)
            return FALSE;
        r->destroying = true;
        if (g_capture == hwnd)
            ReleaseCapture();
        SendMessageA(hwnd, WM_DESTROY, 0, 0);
        // Children go after the parent's WM_DESTROY and before its WM_NCDESTROY. The loop walks a
        // copy because each child removes itself from this list.
        for (WindowRecord* child : std::vector<WindowRecord*>(r->children))
            DestroyWindow(handle(child));
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        if (Backend* b = currentBackend())
            b->destroyView(r);
        if (r->parent) {
            auto& siblings = r->parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), r), siblings.end());
        }
        if (g_focus == hwnd)
            g_focus = nullptr;
        // The hook runs while the handle still resolves. Afterwards the record leaves the live
        // set, and windows it owned drop their owner pointer before the delete.
        if (g_destroyedHook)
            g_destroyedHook(hwnd);
        liveWindows().erase(r);
        for (WindowRecord* other : liveWindows())
            if (other->owner == r)
                other->owner = nullptr;
        delete r;
        return TRUE;
    });
}

HWND SetFocus(HWND hwnd)
{
    return onUiThread([&] {
        HWND old = g_focus;
        // A handle that is not a live window leaves the focus unchanged; the previous focus is
        // returned either way.
        if (WindowRecord* r = record(hwnd)) {
            g_focus = hwnd;
            notifyView(r, ViewAspect::Focus);
        }
        return old;
    });
}

HWND GetFocus()
{
    return onUiThread([] { return record(g_focus) ? g_focus : nullptr; });
}

namespace platform {
// The view tells the layer where the keyboard focus went.
void viewFocused(HWND hwnd) { g_focus = hwnd; }

// Where a window's client area starts on the screen. A dialog's rectangle is already in
// screen coordinates.
POINT clientOrigin(WindowRecord* r)
{
    POINT origin{0, 0};
    // Adds up the left and top of the window and each ancestor, e.g. a control at (10, 20) in a
    // dialog at (100, 50) has its client origin at (110, 70).
    for (; r; r = r->parent) {
        origin.x += r->rect.left;
        origin.y += r->rect.top;
    }
    return origin;
}
} // namespace platform

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        // A window's rectangle is relative to its parent's client area, so only the parent's
        // origin is added; a top-level window's rectangle comes back as stored.
        POINT origin = clientOrigin(r->parent);
        *rect = {r->rect.left + origin.x, r->rect.top + origin.y, r->rect.right + origin.x, r->rect.bottom + origin.y};
        return TRUE;
    });
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // Client coordinates start at (0, 0), and the size is the window rectangle's with no frame
    // taken off.
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        *rect = {0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top};
        return TRUE;
    });
}

namespace {
// Moves a point by the window's client origin: towards the screen (+1) or away (-1).
BOOL moveByClientOrigin(HWND hwnd, LPPOINT point, int direction)
{
    if (!point)
        return FALSE;
    return withRecord(hwnd, FALSE, [&](WindowRecord* r) -> BOOL {
        POINT origin = clientOrigin(r);
        point->x += direction * origin.x;
        point->y += direction * origin.y;
        return TRUE;
    });
}
} // namespace

BOOL ScreenToClient(HWND hwnd, LPPOINT point) { return moveByClientOrigin(hwnd, point, -1); }
BOOL ClientToScreen(HWND hwnd, LPPOINT point) { return moveByClientOrigin(hwnd, point, +1); }

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    // No rectangle is tracked: any invalidation asks the view to repaint the whole window, and
    // UpdateWindow does the same.
    return withRecord(hwnd, FALSE, [](WindowRecord* r) -> BOOL {
        notifyView(r, ViewAspect::Repaint);
        return TRUE;
    });
}

BOOL UpdateWindow(HWND hwnd) { return InvalidateRect(hwnd, nullptr, FALSE); }

HWND SetCapture(HWND hwnd)
{
    return onUiThread([&] {
        HWND old = g_capture;
        // The old holder hears before the change, with the new holder in lParam; capturing for the
        // same window again sends nothing.
        if (old && old != hwnd)
            SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
        g_capture = record(hwnd) ? hwnd : nullptr;
        if (WindowRecord* r = record(g_capture))
            notifyView(r, ViewAspect::Capture);
        return old;
    });
}

BOOL ReleaseCapture()
{
    return onUiThread([] {
        HWND old = g_capture;
        // Cleared before the view and the old holder hear of it, so a WM_CAPTURECHANGED handler
        // that calls GetCapture sees none.
        g_capture = nullptr;
        if (WindowRecord* r = record(old))
            notifyView(r, ViewAspect::Capture);
        if (old)
            SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
        return TRUE;
    });
}

HWND GetCapture()
{
    return onUiThread([] { return record(g_capture) ? g_capture : nullptr; });
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    // Without a backend the cursor reads (0, 0) and the call still succeeds.
    Backend* b = currentBackend();
    *point = b ? onUiThread([&] { return b->cursorPos(); }) : POINT{0, 0};
    return TRUE;
}

int GetSystemMetrics(int index)
{
    // Only the icon width and height are known, 32 pixels each; every other index reads 0.
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

BOOL MessageBeep(UINT type)
{
    onUiThread([&] {
        if (seams().beep)
            seams().beep(type);
    });
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Backend* b = currentBackend();
    // Without a backend posting fails; otherwise the window is checked again when the queued call
    // runs.
    if (!b)
        return FALSE;
    b->postToUiThread([=] {
        if (record(hwnd))
            SendMessageA(hwnd, message, wParam, lParam);
    });
    return TRUE;
}

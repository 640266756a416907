// The layer's record of one window. Records belong to the user-interface thread; every
// public window function reaches them there. The Qt backend keeps a view in step.
#pragma once

#include "platform/ListBoxItems.h"
#include "platform/win32.h"

#include <string>
#include <type_traits>
#include <vector>

namespace platform {

enum class WindowClass { Dialog, Button, Edit, ListBox, Static };

struct WindowRecord {
    WindowClass windowClass = WindowClass::Static;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    WindowRecord* parent = nullptr;      // a control's dialog; a dialog has none
    WindowRecord* owner = nullptr;       // the window a dialog stays above; it holds no child entry
    std::vector<WindowRecord*> children; // template order, which is also tab order
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    bool enabled = true;
    bool visible = false;
    RECT rect{}; // pixels, in the parent's client coordinates (screen for a dialog)
    HFONT font = nullptr;
    int check = BST_UNCHECKED;
    ListBoxItems items; // list box entries; the message list grows at its top
    int currentSelection = LB_ERR;
    int imageResource = 0; // icon or bitmap of a static
    HICON icons[2]{};      // WM_SETICON: small, big
    bool destroying = false;
    void* view = nullptr; // the backend's widget
};

// What changed in a record, for the view.
// Capture: the window took or lost the mouse capture; its view grabs or releases the mouse.
enum class ViewAspect { Text, Enabled, Visible, Check, ItemsReset, ItemInserted, ItemRemoved, Geometry, Font, Icon, Repaint, Focus, Capture };

WindowRecord* record(HWND hwnd); // nullptr for a handle that is not a live window
HWND handle(WindowRecord* record);

HWND createWindow(WindowClass windowClass, HWND parent, int id, const char* text, DWORD style,
                  DWORD exStyle, RECT rect, HWND owner = nullptr);

// Runs fn on the user-interface thread, at once when called there, else while the
// caller waits.
template <typename Fn>
auto onUiThread(Fn&& fn) -> decltype(fn());

// Runs fn with the window's record on the user-interface thread and returns what fn
// returns; a handle that is not a live window gives fallback instead.
template <typename Fallback, typename Fn>
auto withRecord(HWND hwnd, Fallback fallback, Fn&& fn) -> std::invoke_result_t<Fn&, WindowRecord*>;

// Called for every window as it goes, after its last message, while its handle is still
// valid: the framework level lets go of whatever objects it keeps for the window.
using WindowDestroyedHook = void (*)(HWND);
void setWindowDestroyedHook(WindowDestroyedHook hook);

void notifyView(WindowRecord* record, ViewAspect aspect, int index = 0);

// Input that the view reports.
void viewClicked(HWND hwnd);
void viewTextEdited(HWND hwnd, const std::string& text);
void viewDialogKey(HWND dialog, int key); // key: IDOK for Enter, IDCANCEL for Esc
void viewCloseRequested(HWND dialog);
void viewFocused(HWND hwnd);
void viewMoved(HWND dialog, RECT screen); // where the dialog's client area now is

POINT clientOrigin(WindowRecord* record);

} // namespace platform

#include "platform/Backend.h"

template <typename Fn>
auto platform::onUiThread(Fn&& fn) -> decltype(fn())
{
    using Result = decltype(fn());
    Backend* b = currentBackend();
    if (!b || b->isUiThread())
        return fn();
    if constexpr (std::is_void_v<Result>) {
        b->runOnUiThread([&] { fn(); });
    } else {
        Result result{};
        b->runOnUiThread([&] { result = fn(); });
        return result;
    }
}

template <typename Fallback, typename Fn>
auto platform::withRecord(HWND hwnd, Fallback fallback, Fn&& fn) -> std::invoke_result_t<Fn&, WindowRecord*>
{
    using Result = std::invoke_result_t<Fn&, WindowRecord*>;
    return onUiThread([&]() -> Result {
        WindowRecord* r = record(hwnd);
        return r ? fn(r) : Result(fallback);
    });
}

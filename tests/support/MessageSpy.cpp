/*
 * Lets a test watch messages sent to chosen windows. watch swaps in one shared static procedure
 * and stores each window's earlier procedure. That procedure finds the owning spy through a
 * process-wide map keyed by window, calls the spy's listener, then passes the message on
 * unchanged.
 */
#include "MessageSpy.h"

namespace {
// Windows live on the user-interface thread only, so one plain map serves every spy.
std::map<HWND, MessageSpy*>& spies()
{
    static std::map<HWND, MessageSpy*> byWindow;
    return byWindow;
}
} // namespace

void MessageSpy::watch(HWND window)
{
    // A window that any spy already watches is left alone, so a second spy never chains onto the
    // first.
    if (!window || spies().count(window))
        return;
    spies()[window] = this;
    m_previous[window] = reinterpret_cast<WNDPROC>(
        ::SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageSpy::procedure)));
}

MessageSpy::~MessageSpy()
{
    for (auto [window, previous] : m_previous) {
        // A window's procedure is put back only if the window still exists and still runs the
        // spy's procedure.
        if (::IsWindow(window) && ::GetWindowLongA(window, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&MessageSpy::procedure))
            ::SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        spies().erase(window);
    }
}

LRESULT MessageSpy::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = spies().find(window);
    if (it == spies().end())
        return ::DefWindowProcA(window, message, wParam, lParam);
    MessageSpy* spy = it->second;
    WNDPROC previous = spy->m_previous[window];
    spy->m_listener(window, message, wParam, lParam);
    return ::CallWindowProcA(previous, window, message, wParam, lParam);
}

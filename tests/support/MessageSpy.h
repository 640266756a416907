// Puts a procedure in front of some windows' own, so that a test sees the messages they
// get (on the user-interface thread, before the window handles them) and can act at
// that exact moment. Each window gets its procedure back when the spy goes.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <map>

class MessageSpy {
public:
    using Listener = std::function<void(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit MessageSpy(Listener listener) : m_listener(std::move(listener)) {}
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    void watch(HWND window);

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Listener m_listener;
    std::map<HWND, WNDPROC> m_previous;
};

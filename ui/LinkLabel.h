// Makes an existing static text control a link: drawn underlined, blue, red while the
// pointer is over it, with the hand cursor, and handing its target to the shell when
// the left button is released over it. The label must outlive its control or be
// detached first; the control's destruction detaches it.
#pragma once

#include "platform/win32.h"

class CLinkLabel {
public:
    CLinkLabel();
    virtual ~CLinkLabel();

    BOOL Attach(HWND hwndStatic);
    BOOL SetLink(const char* text, const char* url, BOOL redraw);
    HWND Detach();

    static LRESULT LinkLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void TrackHover();

    int m_hovering;     // 1 while the pointer is over the control and it holds the capture
    HWND m_hwndStatic;  // NULL while detached
    HFONT m_hFont;      // underlined copy of the parent's font, owned here
    char m_label[32];   // drawn; empty: the control's own text
    char m_url[1024];   // handed to the shell; empty: the control's own text
    WNDPROC m_oldWndProc;

private:
    void Paint();
    void OpenTarget();
};

#pragma once

#include "platform/CString.h"
#include "platform/MessageMap.h"

class CDataExchange;

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    void BeginWaitCursor();
    void EndWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The framework's object for a window. It is bound to its window either by creating it
// or by subclassing an existing control, which puts the framework's procedure in front
// of the control's own; messages the object does not handle go on to that procedure.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    static CWnd* FromHandlePermanent(HWND hwnd);

    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    // The window is being destroyed and the framework's procedure is no longer in its
    // chain (a procedure installed over it gave back the one it had found): let go of
    // the window as UnsubclassWindow does, with no procedure left to give back.
    void ReleaseDestroyedWindow();
    BOOL Attach(HWND hwnd);
    HWND Detach();

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    CWnd* GetDlgItem(int id) const;
    void SetWindowText(const char* text);
    int GetWindowText(char* buffer, int size) const;
    void GetWindowText(CString& text) const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL ShowWindow(int command);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    CWnd* GetParent() const;
    void SetFocus();
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    BOOL IsIconic() const { return FALSE; }
    virtual BOOL DestroyWindow();

    // Entry point of the framework's window procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PostNcDestroy() {}

    WNDPROC m_pfnSuper = nullptr;

private:
    void bind(HWND hwnd);
    void unbind();
    friend class CDialog;
};

// The framework's window procedure: hands each message to the bound object.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A temporary object for a window the program reaches by handle; it lives as long as
// the window does and is never bound to the window's procedure.
CWnd* AfxTemporaryWnd(HWND hwnd);

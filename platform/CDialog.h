#pragma once

#include "platform/CWnd.h"

namespace platform { struct DialogTemplate; }

// A dialog built from its template. DoModal runs it in a nested loop until EndDialog;
// Create shows it modeless (the program's tests use that).
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    HWND build();

    UINT m_templateId;
    CWnd* m_parent;
    int m_result = 0;
    bool m_modal = false;
};

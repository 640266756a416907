#pragma once

#include "platform/CWnd.h"

#include <string>

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    CWnd* GetMainWnd() { return m_pMainWnd; }
};

// The one application object. Its name, the caption of every message box, is the
// program file's name without extension.
class CWinApp : public CWinThread {
public:
    CWinApp();
    ~CWinApp() override;
    virtual BOOL InitInstance();
    void SetDialogBkColor(COLORREF background = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));
    const char* m_pszAppName = nullptr;
};

CWinApp* AfxGetApp();
// The application name: the program file's name without extension.
const char* AfxGetAppName();

namespace platform {
// A program file's name without its folder and extension.
std::string programNameOf(const std::string& path);
}

typedef UINT (*AFX_THREADPROC)(LPVOID);
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);

// A box owned by the main window; the caller waits until it is dismissed. A type that
// names no icon gets the exclamation icon.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

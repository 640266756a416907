/*
 * Keeps the single application object in a global pointer that the constructor sets and the
 * destructor clears only while it still points at itself, and uses it here for the main window and
 * name. The name is the object's m_pszAppName when set, otherwise the executable's file name
 * without extension. Worker threads get a heap thread object carrying the main window, freed when
 * their procedure returns or through AfxEndThread. Message boxes run on the user-interface thread,
 * owned by the main window.
 */
#include "platform/CWinApp.h"

#include "platform/DialogColours.h"
#include "platform/Seams.h"
#include "platform/WindowRecord.h"

#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {
CWinApp* g_app = nullptr;
// Set at the start of each worker so AfxEndThread can delete that thread's own object; null on
// threads not started by AfxBeginThread.
thread_local CWinThread* t_currentThread = nullptr;
} // namespace

CWinApp::CWinApp() { g_app = this; }
CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}
BOOL CWinApp::InitInstance() { return FALSE; }
void CWinApp::SetDialogBkColor(COLORREF background, COLORREF text) { AfxSetDialogColors(background, text); }

CWinApp* AfxGetApp() { return g_app; }

namespace platform {
// Only the last dot starts the extension: "flip.v2.bin" is the program "flip.v2". A
// name that only begins with a dot has no extension.
std::string programNameOf(const std::string& path)
{
    // With no slash, npos + 1 wraps to 0 and the whole path is kept: "/usr/bin/flip.bin" gives
    // "flip.bin", then "flip".
    std::string file = path.substr(path.find_last_of('/') + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
} // namespace platform

const char* AfxGetAppName()
{
    static const std::string name = [] {
        char path[4096];
        // readlink writes no terminator, so the string is built from n; on failure the name falls
        // back to "flip".
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        return programNameOf(n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("flip"));
    }();
    if (g_app && g_app->m_pszAppName)
        return g_app->m_pszAppName;
    return name.c_str();
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD, void*)
{
    auto* thread = new CWinThread;
    // The main window is copied at start; a later change is not seen by the thread.
    thread->m_pMainWnd = g_app ? g_app->m_pMainWnd : nullptr;
    try {
        std::thread([thread, proc, param] {
            t_currentThread = thread;
            proc(param);
            // AfxEndThread leaves through pthread_exit, so when it is called this line is not
            // reached.
            delete thread;
        }).detach();
    } catch (...) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void AfxEndThread(UINT, BOOL deleteThread)
{
    if (deleteThread)
        delete t_currentThread;
    t_currentThread = nullptr;
    pthread_exit(nullptr);
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    if (!(type & MB_ICONMASK))
        type |= MB_ICONEXCLAMATION;
    MessageBoxRequest request{text ? text : "", AfxGetAppName(), type, nullptr};
    return onUiThread([&] {
        if (g_app && g_app->m_pMainWnd)
            request.owner = g_app->m_pMainWnd->m_hWnd;
        // With no messageBox seam nothing is shown and IDOK is returned.
        return seams().messageBox ? seams().messageBox(request) : IDOK;
    });
}

#include "engine/RunState.h"

#include "engine/TempFileHold.h"
#include "ui/FlipDlg.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

int g_rounds = 0;
TargetKind g_targetKind = TARGET_FILES;
FlipMode g_flipMode = FLIP_MODE_DEFAULT;
int g_itemCount = 0;
int64_t g_remaining = 0;
CListBox g_targetList;
CString g_selectedPath;
char g_folderPath[1000] = {};
char g_startDir[1024] = {};
const char* const g_emptyText = "";

// A run's reports are what it waits for most: the lines travel as a list the handler
// deletes, so that the worker goes on with its files while they are shown.
using LogLineList = std::vector<std::string>;

// Lines logged while copies back wait for their batch come once the copies before them
// are done, so that a file's lines never come before the file is flipped. Such lines are
// waited for, as the next file's flip would have waited for its first count, so that
// the next copy back comes after them.
void CFlipDlg::LogLines(std::initializer_list<const char*> lines, BOOL saveAndValidate)
{
    HWND window = m_hWnd;
    TempFileSession::ShowAfterQueuedCopies(
        [window, saveAndValidate, list = LogLineList(lines.begin(), lines.end())](bool deferred) {
            const LPARAM copy = reinterpret_cast<LPARAM>(new LogLineList(list));
            if (deferred)
                ::SendMessageA(window, WM_APP_LOG_LINES, saveAndValidate, copy);
            else
                ::SendNotifyMessageA(window, WM_APP_LOG_LINES, saveAndValidate, copy);
        });
}

void CFlipDlg::ShowRemaining(int64_t count)
{
    g_remaining = count;
    ::SendMessageA(m_hWnd, WM_APP_SHOW_REMAINING, 0, reinterpret_cast<LPARAM>(&count));
}

CString CFlipDlg::RemainingText()
{
    CString text;
    m_remainingEdit.GetWindowText(text);
    return text;
}

// Copies back still waiting for their batch are done first: the box comes where a flip of
// one file after another would show it, after every earlier file is flipped on the disk.
int CFlipDlg::ShowBox(const char* text, UINT type)
{
    TempFileSession::FinishQueuedCopies();
    return AfxMessageBox(text, type);
}

LRESULT CFlipDlg::OnLogLines(WPARAM saveAndValidate, LPARAM lines)
{
    std::unique_ptr<LogLineList> list(reinterpret_cast<LogLineList*>(lines));
    for (const std::string& text : *list) {
        ::SendMessageA(m_messageList.m_hWnd, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        UpdateData(static_cast<BOOL>(saveAndValidate));
    }
    return 0;
}

LRESULT CFlipDlg::OnShowRemaining(WPARAM, LPARAM count)
{
    CString text;
    text.Format("%d", *reinterpret_cast<const int64_t*>(count));
    m_remainingEdit.SetWindowText(text);
    UpdateData(TRUE);
    return 0;
}

// Read without waiting for the lines in flight: their exchanges can only bring the member
// in line with the box, which a click changes together with the member.
int CFlipDlg::IncludeSubfolders() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_includeSubfolders)).load();
}

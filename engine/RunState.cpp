#include "engine/RunState.h"

#include "ui/FlipDlg.h"

#include <atomic>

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

// A report from a run's worker is one message to the dialog: the user-interface thread
// carries the whole report out while the worker waits, instead of one visit per step.
void CFlipDlg::LogLines(std::initializer_list<const char*> lines, BOOL saveAndValidate)
{
    ::SendMessageA(m_hWnd, WM_APP_LOG_LINES, saveAndValidate, reinterpret_cast<LPARAM>(&lines));
}

void CFlipDlg::ShowRemaining(int64_t count)
{
    g_remaining = count;
    ::SendMessageA(m_hWnd, WM_APP_SHOW_REMAINING, 0, reinterpret_cast<LPARAM>(&count));
}

LRESULT CFlipDlg::OnLogLines(WPARAM saveAndValidate, LPARAM lines)
{
    for (const char* text : *reinterpret_cast<const std::initializer_list<const char*>*>(lines)) {
        ::SendMessageA(m_messageList.m_hWnd, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text));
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

int CFlipDlg::IncludeSubfolders() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_includeSubfolders)).load();
}

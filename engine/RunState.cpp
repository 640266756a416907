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

void CFlipDlg::LogLine(const char* text, BOOL saveAndValidate)
{
    ::SendMessageA(m_messageList.m_hWnd, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text));
    UpdateData(saveAndValidate);
}

void CFlipDlg::ShowRemaining(int64_t count)
{
    g_remaining = count;
    CString text;
    text.Format("%d", count);
    m_remainingEdit.SetWindowText(text);
    UpdateData(TRUE);
}

int CFlipDlg::IncludeSubfolders() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_includeSubfolders)).load();
}

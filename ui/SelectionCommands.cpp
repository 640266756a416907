// The commands that choose the targets and options of the next run, and the help,
// contact and quit buttons.
#include "ui/FlipDlg.h"

#include "res/Contact.h"

#include <atomic>

namespace {

const char kRunPrompt[] = "按下\"前翻\"或者\"后翻\"开始运行,直至完成前切勿中断!";
// The desktop's opener hands the address to the mail program; the subject goes as it is.
const char kMailCommand[] = "xdg-open mailto:" FLIP_CONTACT_EMAIL "?subject=你好,关于Zarvo";
const char kContactDetails[] = "电子邮件: " FLIP_CONTACT_EMAIL "\n"
                               "QQ:" FLIP_CONTACT_MESSENGER;
constexpr UINT kStandardBeep = 0xFFFFFFFF;

} // namespace

void CFlipDlg::OnSelectFiles()
{
    UpdateData(FALSE);
    g_targetList.ResetContent();
    g_targetKind = TARGET_FILES;
    g_itemCount = 0;

    // The dialog keeps the chosen names itself, so no buffer limits how many there are.
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, nullptr, this);
    chooser.m_ofn.lpstrTitle = "选择要处理文件";
    if (chooser.DoModal() == IDOK) {
        for (POSITION at = chooser.GetStartPosition(); at;) {
            g_selectedPath = chooser.GetNextPathName(at);
            g_targetList.AddString(g_selectedPath);
            m_messageList.InsertString(0, g_selectedPath);
            ++g_itemCount;
        }
    } else {
        AfxMessageBox("你没有选择文件", MB_OK);
    }

    UpdateData(FALSE);
    m_logText = kRunPrompt;
    LogLine(m_logText, FALSE);
    MessageBeep(kStandardBeep);
}

void CFlipDlg::OnSelectFolder()
{
    g_targetKind = TARGET_FOLDER;
    g_itemCount = 1;
    g_targetList.ResetContent();

    BROWSEINFOA browse{m_hWnd, nullptr, g_folderPath, "选择要处理的文件夹",
                       BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN, nullptr, 0, 0};
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (!chosen)
        return;
    // A path longer than g_folderPath is refused, never cut (a cut path can name another
    // folder): the choice then counts as cancelled, and a run stops at its input check.
    BOOL whole = SHGetPathFromIDListA(chosen, g_folderPath, sizeof g_folderPath);
    CoTaskMemFree(chosen);
    if (!whole)
        return;

    g_targetList.AddString(g_folderPath);
    m_messageList.InsertString(0, g_folderPath);
    UpdateData(FALSE);
    m_logText = kRunPrompt;
    LogLine(m_logText, FALSE);
    MessageBeep(kStandardBeep);
}

// The process ends with the dialog still open; report text not yet written is lost.
void CFlipDlg::OnQuit() { crt::exit(0); }

// A run's worker reads the mode before every entry, also while a run works.
void CFlipDlg::OnModeEnhanced()
{
    std::atomic_ref<int>(g_flipMode).store(FLIP_MODE_ENHANCED);
    LogLine("针对二进制文件方式以增强方式加解密,鸡肋!!", FALSE);
}

void CFlipDlg::OnModeDefault()
{
    std::atomic_ref<int>(g_flipMode).store(FLIP_MODE_DEFAULT);
    LogLine("以内置默认方式进行加解密", FALSE);
}

// The auto check box has already changed its state; this brings the member along.
void CFlipDlg::OnSubfolders()
{
    std::atomic_ref<int> include(m_includeSubfolders);
    include.store(include.load() == 1 ? 0 : 1);
}

void CFlipDlg::OnBasicInfo()
{
    m_logText = "你好,这是Zarvo增强再加0.4版.以前翻或后翻方法进行加密,以逆向翻进行解密.";
    LogLine(m_logText, FALSE);
}

void CFlipDlg::OnContact()
{
    char windowsDir[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windowsDir, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        m_messageList.InsertString(0, "电子邮件联系");
    UpdateData(FALSE);

    // The dialog does not wait for the mail program: whether it could be started and
    // handed the address over comes back later, and only a failure brings the details.
    WinExecNotify(kMailCommand, SW_HIDE, m_hWnd, WM_APP_CONTACT_FAILED);
}

LRESULT CFlipDlg::OnContactFailed(WPARAM, LPARAM)
{
    AfxMessageBox(kContactDetails, MB_ICONINFORMATION);
    return 0;
}

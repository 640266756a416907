// The commands that choose the targets and options of the next run (by the choosers,
// the command line or a drop), and the help, contact and quit buttons.
#include "ui/FlipDlg.h"

#include "engine/TempFileHold.h"
#include "res/Contact.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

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
    BeginFileChoice();
    // The dialog keeps the chosen names itself, so no buffer limits how many there are.
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, nullptr, this);
    chooser.m_ofn.lpstrTitle = "选择要处理文件";
    if (chooser.DoModal() != IDOK) {
        EndFileChoice(nullptr);
        return;
    }
    std::vector<CString> chosen;
    for (POSITION at = chooser.GetStartPosition(); at;)
        chosen.push_back(chooser.GetNextPathName(at));
    EndFileChoice(&chosen);
}

void CFlipDlg::OnSelectFolder()
{
    BeginFolderChoice();
    BROWSEINFOA browse{m_hWnd, nullptr, g_folderPath, "选择要处理的文件夹",
                       BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN, nullptr, 0, 0};
    EndFolderChoice(SHBrowseForFolderA(&browse));
}

// Files named on the command line or dropped on the dialog choose the targets as the
// choosers would: files alone (a name that does not exist counts as a file, as a typed
// one does) as chosen files, one folder alone as a chosen folder, anything else as a
// cancelled file choice. While a run works the choosers are locked, and so are drops.
LRESULT CFlipDlg::OnDropFiles(WPARAM dropped, LPARAM)
{
    auto drop = reinterpret_cast<HDROP>(dropped);
    std::vector<CString> paths;
    UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFileA(drop, i, nullptr, 0), '\0');
        DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        paths.emplace_back(path.c_str());
    }
    DragFinish(drop);

    if (RunActive()) {
        MessageBeep(MB_OK);
        return 0;
    }
    size_t folders = std::count_if(paths.begin(), paths.end(), [](const CString& path) {
        DWORD attributes = GetFileAttributesA(path);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
    if (folders == 1 && paths.size() == 1) {
        BeginFolderChoice();
        EndFolderChoice(ILCreateFromPathA(paths.front()));
    } else {
        BeginFileChoice();
        EndFileChoice(folders == 0 ? &paths : nullptr);
    }
    return 0;
}

// Every file choice empties the targets before the chooser opens.
void CFlipDlg::BeginFileChoice()
{
    UpdateData(FALSE);
    g_targetList.ResetContent();
    g_targetKind = TARGET_FILES;
    g_itemCount = 0;
}

// Null when the choice was cancelled.
void CFlipDlg::EndFileChoice(const std::vector<CString>* chosen)
{
    if (chosen) {
        for (const CString& path : *chosen) {
            g_selectedPath = path;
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

void CFlipDlg::BeginFolderChoice()
{
    g_targetKind = TARGET_FOLDER;
    g_itemCount = 1;
    g_targetList.ResetContent();
}

// Null when the choice was cancelled: silently, with the state BeginFolderChoice left.
void CFlipDlg::EndFolderChoice(LPITEMIDLIST chosen)
{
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
void CFlipDlg::OnQuit()
{
    TempFileHold::EmptyLeftTempFile();
    crt::exit(0);
}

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

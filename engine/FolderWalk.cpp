// The four folder walks. They share one implementation and differ only in the per-file
// operation they hand files to and in how their log line names the folder; each
// descends with itself.
#include "ui/FlipDlg.h"

#include <algorithm>
#include <vector>

namespace {

struct FolderWalk {
    void (CFlipDlg::*perFile)(CString path, int rounds);
    bool logsPattern; // false: the line names the folder alone, without "*.*"
};

constexpr FolderWalk kShiftForward{&CFlipDlg::ShiftFileForward, true};
constexpr FolderWalk kShiftBackward{&CFlipDlg::ShiftFileBackward, true};
constexpr FolderWalk kRotateForward{&CFlipDlg::RotateFileForward, true};
constexpr FolderWalk kRotateBackward{&CFlipDlg::RotateFileBackward, false};

// The folders from the one the run was given down to the one being walked, by device
// and inode. A link back to any of them is not walked again: its files are already
// being handled through the real path, so a loop ends after one turn and nothing is
// flipped twice. Such an entry is passed over without a message, since a looping tree
// would otherwise ask the user to dismiss one box per link.
using FolderChain = std::vector<crt::FileIdentity>;

bool isOnChain(const FolderChain& chain, const crt::FileIdentity& folder)
{
    return std::any_of(chain.begin(), chain.end(), [&](const crt::FileIdentity& f) {
        return crt::sameFile(f, folder);
    });
}

void walkFolder(CFlipDlg& dlg, const FolderWalk& walk, CString folder, int rounds, FolderChain& chain)
{
    folder += "/";
    CString pattern = folder + "*.*";
    dlg.m_logText.Format("开始处理%s", walk.logsPattern ? pattern : folder);
    dlg.LogLine(dlg.m_logText, TRUE);

    // One open enumeration per level; entries are handled as they come, never listed.
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    if (!more)
        AfxMessageBox("打开此目录下的文件时出现了意想不到的错误,不处理", MB_OK, 0);
    while (more) {
        more = finder.FindNextFile();
        CString name = finder.GetFileName();
        if (_mbscmp(name, ".") == 0 || _mbscmp(name, "..") == 0)
            continue;
        CString fullPath = folder + name;
        // Entering it is the only test of what an entry is; the option is read now
        // because the user-interface thread may change it during the walk.
        if (SetCurrentDirectoryA(fullPath) && dlg.IncludeSubfolders() == 1) {
            crt::FileIdentity identity;
            bool known = crt::fileIdentity(fullPath, &identity);
            if (known && isOnChain(chain, identity))
                continue;
            if (known)
                chain.push_back(identity);
            walkFolder(dlg, walk, fullPath, rounds, chain);
            if (known)
                chain.pop_back();
        } else {
            (dlg.*walk.perFile)(fullPath, rounds);
        }
    }
    finder.Close();
}

void startWalk(CFlipDlg& dlg, const FolderWalk& walk, const CString& folder, int rounds)
{
    FolderChain chain;
    crt::FileIdentity identity;
    if (crt::fileIdentity(folder, &identity))
        chain.push_back(identity);
    walkFolder(dlg, walk, folder, rounds, chain);
}

} // namespace

void CFlipDlg::ShiftFolderForward(CString path, int rounds) { startWalk(*this, kShiftForward, path, rounds); }
void CFlipDlg::ShiftFolderBackward(CString path, int rounds) { startWalk(*this, kShiftBackward, path, rounds); }
void CFlipDlg::RotateFolderForward(CString path, int rounds) { startWalk(*this, kRotateForward, path, rounds); }
void CFlipDlg::RotateFolderBackward(CString path, int rounds) { startWalk(*this, kRotateBackward, path, rounds); }

// The four folder walks. They share one implementation and differ only in the per-file
// operation they hand files to and in how their log line names the folder; each
// descends with itself.
#include "ui/FlipDlg.h"

#include "engine/TempFileHold.h"

#include <functional>
#include <unordered_map>
#include <utility>

namespace {

struct FolderWalk {
    void (CFlipDlg::*perFile)(CString path, int rounds);
    bool logsPattern; // false: the line names the folder alone, without "*.*"
};

constexpr FolderWalk kShiftForward{&CFlipDlg::ShiftFileForward, true};
constexpr FolderWalk kShiftBackward{&CFlipDlg::ShiftFileBackward, true};
constexpr FolderWalk kRotateForward{&CFlipDlg::RotateFileForward, true};
constexpr FolderWalk kRotateBackward{&CFlipDlg::RotateFileBackward, false};

// The folders this walk has entered, from the one the run was given on, by device and
// inode. A link to any of them is not walked again: a link back to a folder on the way
// would loop, and a second way into a folder would flip its files twice. Such an entry is
// passed over without a message, since a looping tree would otherwise ask the user to
// dismiss one box per link. Only folders are kept, one small record each.
class WalkedFolders {
public:
    // False when the folder was walked already.
    bool Add(const crt::FileIdentity& folder)
    {
        auto [at, added] = m_births.try_emplace({folder.device, folder.inode}, folder.birth);
        if (added)
            return true;
        crt::FileIdentity walked = folder;
        walked.birth = at->second;
        if (crt::sameFile(folder, walked))
            return false;
        at->second = folder.birth; // a new folder given the number of one deleted meanwhile
        return true;
    }

private:
    struct KeyHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& key) const { return std::hash<uint64_t>()(key.first * 31 + key.second); }
    };
    std::unordered_map<std::pair<uint64_t, uint64_t>, int64_t, KeyHash> m_births;
};

void walkFolder(CFlipDlg& dlg, const FolderWalk& walk, CString folder, int rounds, WalkedFolders& walked)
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
            if (crt::fileIdentity(fullPath, &identity) && !walked.Add(identity))
                continue;
            walkFolder(dlg, walk, fullPath, rounds, walked);
        } else {
            (dlg.*walk.perFile)(fullPath, rounds);
        }
    }
    finder.Close();
}

void startWalk(CFlipDlg& dlg, const FolderWalk& walk, const CString& folder, int rounds)
{
    TempFileSession session;
    WalkedFolders walked;
    crt::FileIdentity identity;
    if (crt::fileIdentity(folder, &identity))
        walked.Add(identity);
    walkFolder(dlg, walk, folder, rounds, walked);
}

} // namespace

void CFlipDlg::ShiftFolderForward(CString path, int rounds) { startWalk(*this, kShiftForward, path, rounds); }
void CFlipDlg::ShiftFolderBackward(CString path, int rounds) { startWalk(*this, kShiftBackward, path, rounds); }
void CFlipDlg::RotateFolderForward(CString path, int rounds) { startWalk(*this, kRotateForward, path, rounds); }
void CFlipDlg::RotateFolderBackward(CString path, int rounds) { startWalk(*this, kRotateBackward, path, rounds); }

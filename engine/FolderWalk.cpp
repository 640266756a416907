// The four folder walks. They share one implementation and differ only in the per-file
// operation they hand files to and in how their log line names the folder; each
// descends with itself.
#include "ui/FlipDlg.h"

#include "engine/TempFileHold.h"

#include <functional>
#include <optional>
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

// What this walk has reached, by device, inode and birth: the folders it has entered,
// from the one the run was given on, and the files with more than one name it has
// handed on. A second way into a folder (a bind mount, say) would walk it again, and a
// second name of a file (a hard link) would flip it twice; such an entry is passed over
// without a message, since a looping tree would otherwise ask the user to dismiss one
// box per way in. Only these are kept, one small record each.
class Reached {
public:
    // False when it was reached already.
    bool Add(const crt::FileIdentity& file)
    {
        auto [at, added] = m_births.try_emplace({file.device, file.inode}, file.birth);
        if (added)
            return true;
        crt::FileIdentity reached = file;
        reached.birth = at->second;
        if (crt::sameFile(file, reached))
            return false;
        at->second = file.birth; // a new file given the number of one deleted meanwhile
        return true;
    }

private:
    struct KeyHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& key) const { return std::hash<uint64_t>()(key.first * 31 + key.second); }
    };
    std::unordered_map<std::pair<uint64_t, uint64_t>, int64_t, KeyHash> m_births;
};

struct Walk {
    CFlipDlg& dlg;
    const FolderWalk& kind;
    int rounds;
    Reached reached;
    // flip's own folder of the temp file and its record: a home folder holds it, and its
    // files are never targets of a walk.
    std::optional<crt::FileIdentity> stateFolder;
};

bool isStateFolder(const Walk& walk, const crt::FileIdentity& folder)
{
    return walk.stateFolder && crt::sameFile(*walk.stateFolder, folder);
}

void walkFolder(Walk& walk, CString folder)
{
    CFlipDlg& dlg = walk.dlg;
    folder += "/";
    CString pattern = folder + "*.*";
    dlg.m_logText.Format("开始处理%s", walk.kind.logsPattern ? pattern : folder);
    dlg.LogLine(dlg.m_logText, TRUE);

    // One open enumeration per level; entries are handled as they come, never listed.
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    if (!more)
        dlg.ShowBox("打开此目录下的文件时出现了意想不到的错误,不处理", MB_OK);
    while (more) {
        more = finder.FindNextFile();
        CString name = finder.GetFileName();
        if (_mbscmp(name, ".") == 0 || _mbscmp(name, "..") == 0)
            continue;
        CString fullPath = folder + name;
        // A symbolic link in a folder is passed over, whatever it names: it may lead out
        // of the folder the user chose. An entry that cannot be looked at (gone
        // meanwhile) is handed on, and the transform says what became of it.
        crt::FileIdentity entry;
        const bool seen = crt::entryIdentity(fullPath, &entry);
        if (seen && entry.link)
            continue;
        if (seen && entry.directory) {
            if (isStateFolder(walk, entry))
                continue;
            // Entering it is the test of whether it is walked; the option is read now
            // because the user-interface thread may change it during the walk.
            if (SetCurrentDirectoryA(fullPath) && dlg.IncludeSubfolders() == 1) {
                if (walk.reached.Add(entry))
                    walkFolder(walk, fullPath);
                continue;
            }
        } else if (seen && entry.names > 1 && !walk.reached.Add(entry)) {
            continue;
        }
        (dlg.*walk.kind.perFile)(fullPath, walk.rounds);
    }
    finder.Close();
}

void startWalk(CFlipDlg& dlg, const FolderWalk& kind, const CString& folder, int rounds)
{
    TempFileSession session(TempFileSession::Scope::Walk);
    Walk walk{dlg, kind, rounds, {}, std::nullopt};
    // Looked up as every transform does, so made when missing: the walk's first file
    // would make it, and the walk may come to it later.
    std::optional<std::string> stateFolder = StateFolderPath();
    crt::FileIdentity identity;
    if (stateFolder && crt::fileIdentity(stateFolder->c_str(), &identity))
        walk.stateFolder = identity;
    if (crt::fileIdentity(folder, &identity))
        walk.reached.Add(identity);
    walkFolder(walk, folder);
}

} // namespace

void CFlipDlg::ShiftFolderForward(CString path, int rounds) { startWalk(*this, kShiftForward, path, rounds); }
void CFlipDlg::ShiftFolderBackward(CString path, int rounds) { startWalk(*this, kShiftBackward, path, rounds); }
void CFlipDlg::RotateFolderForward(CString path, int rounds) { startWalk(*this, kRotateForward, path, rounds); }
void CFlipDlg::RotateFolderBackward(CString path, int rounds) { startWalk(*this, kRotateBackward, path, rounds); }

// The enhanced mode: the file's bytes rotate by the rounds, taken as a byte count.
#include "ui/FlipDlg.h"

#include "engine/BlockCopy.h"
#include "engine/RemainingCounter.h"
#include "engine/TransformSupport.h"

#include <optional>

namespace {

constexpr const char* kStartLine = "开始工作,正在处理,假如文件较大,请一定一定耐心,不可乱动";
constexpr const char* kAllWellLine = "目前为止一切正常,请耐心等待";
constexpr const char* kTooShortMessage = "文件长度小于你所输入圈数,不处理";
constexpr const char* kReadFailedEnding = "读文件出现了我意想不到的错误\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";
constexpr const char* kForwardTempEnding = "磁盘空间不足或者你没有管理员权限\n已处理过文件可以逆向翻进行恢复";
constexpr const char* kBackwardTempEnding = "磁盘空间不足或者你没有管理员权限\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";

struct Rotation {
    bool forward;
    int64_t n;
};

// Folders, FIFOs, devices and sockets are refused like a file that is too short, whether
// or not they could be opened.
bool IsNoPlainFile(const CString& path, const SourceFile& file)
{
    if (file.IsOpen())
        return !file.Identity().regular;
    crt::FileIdentity identity;
    return crt::fileIdentity(path, &identity) && !identity.regular;
}

void LogStart(CFlipDlg& dialog, const FileAtWork& work)
{
    if (work.temp.status != TempOpened::NoFolder)
        dialog.LogLines({kStartLine, kAllWellLine}, TRUE);
    else
        dialog.LogLine(kStartLine, TRUE);
}

// A file that can be read and the temp file ready for it, in this order, or why not.
std::optional<FileOutcome> NotReady(const FileAtWork& work)
{
    if (!work.file.IsOpen())
        return FileOutcome::CannotRead;
    if (work.temp.status != TempOpened::Ready)
        return FileOutcome::TempUnopened;
    if (work.hold.Holds(work.file.Identity()))
        return FileOutcome::TooShort;
    return std::nullopt;
}

// Copies k bytes from the start, reporting k - 1 - i for the byte at i; stops early at
// the end.
BlockCopyResult CountedCopy(CFlipDlg& dialog, SourceFile& file, TempWriter& result, int64_t k)
{
    RemainingCounter counter(dialog);
    BlockCopyResult copy = CopyBlocks(file, 0, result, k, [&](uint8_t*, size_t size, int64_t offset) {
        counter.CountedDown(k - 1 - offset, k - offset - static_cast<int64_t>(size));
    });
    counter.Finish();
    return copy;
}

// Where the original's byte at i lies in the result.
ResultInverse InverseOf(const Rotation& rotation, int64_t length)
{
    if (rotation.n < 0 || length == 0)
        return {};
    return {rotation.forward ? (length - rotation.n) % length : rotation.n % length, 0};
}

FileOutcome RotateForward(CFlipDlg& dialog, const CString& path, FileAtWork& work, AttributeGuard& attributes, int64_t n)
{
    SourceFile& file = work.file;
    const int64_t length = file.Identity().length;
    if (n > length || IsNoPlainFile(path, file)) {
        dialog.LogLine(kStartLine, TRUE);
        return FileOutcome::TooShort;
    }
    LogStart(dialog, work);
    if (std::optional<FileOutcome> refused = NotReady(work))
        return *refused;

    TempWriter result(*work.hold.Held());
    // A negative offset fails and leaves the stream at the start: the whole file.
    BlockCopyResult tail = CopyBlocks(file, std::max<int64_t>(n, 0), result, kToTheEnd);
    BlockCopyResult head = CountedCopy(dialog, file, result, n);
    bool changed = tail.readFailed || head.readFailed || result.Written() != length;
    return CopyBackIfComplete(path, work, result, changed, attributes, InverseOf({true, n}, length));
}

FileOutcome RotateBackward(CFlipDlg& dialog, const CString& path, FileAtWork& work, AttributeGuard& attributes,
                           int64_t n)
{
    LogStart(dialog, work);
    SourceFile& file = work.file;
    if (IsNoPlainFile(path, file))
        return FileOutcome::TooShort;
    if (std::optional<FileOutcome> refused = NotReady(work))
        return *refused;

    const int64_t length = file.Identity().length;
    TempWriter result(*work.hold.Held());
    // Before the start (n > length) the seek fails and the whole file is copied; past
    // the end (n < 0) nothing is.
    const int64_t tailStart = n > length ? 0 : length - n;
    BlockCopyResult tail = CopyBlocks(file, tailStart, result, n < 0 ? 0 : kToTheEnd);
    // The temp file stays open and locked between the two passes, and the file is read
    // through the descriptor it was measured by, so nothing can slip in between. A file
    // too short leaves that copy of it in the temp file.
    if (n > length) {
        result.Finish();
        return FileOutcome::TooShort;
    }
    const int64_t k = length - n;
    BlockCopyResult head = CountedCopy(dialog, file, result, k);
    bool changed = tail.readFailed || head.readFailed || result.Written() != length;
    return CopyBackIfComplete(path, work, result, changed, attributes, InverseOf({false, n}, length));
}

// Each outcome's message, or the program's end, in one place for both directions. The
// file is let go, its attributes back, before anything is shown or the program ends:
// nothing unwinds past its exit.
void Rotate(CFlipDlg& dialog, const CString& path, const Rotation& rotation)
{
    FlipDone done = FlipThroughTemp(dialog, path, [&](FileAtWork& work, AttributeGuard& attributes) {
        return rotation.forward ? RotateForward(dialog, path, work, attributes, rotation.n)
                                : RotateBackward(dialog, path, work, attributes, rotation.n);
    });
    switch (done.outcome) {
    case FileOutcome::TooShort:
    case FileOutcome::FileRefused:
        dialog.ShowBox(path + kTooShortMessage, MB_OK);
        return;
    case FileOutcome::CannotRead:
        dialog.ShowBox(kReadFailedEnding, MB_OK);
        crt::exit(0);
    case FileOutcome::TempUnopened:
        dialog.ShowBox(rotation.forward ? kForwardTempEnding : kBackwardTempEnding, MB_OK);
        crt::exit(0);
    default:
        ShowLateOutcome(dialog, path, done);
        return;
    }
}

} // namespace

void CFlipDlg::RotateFileForward(CString path, int rounds) { Rotate(*this, path, {true, rounds}); }

void CFlipDlg::RotateFileBackward(CString path, int rounds) { Rotate(*this, path, {false, rounds}); }

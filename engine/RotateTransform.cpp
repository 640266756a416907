// The enhanced mode: the file's bytes rotate by the rounds, taken as a byte count.
#include "ui/FlipDlg.h"

#include "engine/AttributeGuard.h"
#include "engine/BlockCopy.h"
#include "engine/RemainingCounter.h"
#include "engine/TransformSupport.h"

namespace {

constexpr const char* kStartLine = "开始工作,正在处理,假如文件较大,请一定一定耐心,不可乱动";
constexpr const char* kAllWellLine = "目前为止一切正常,请耐心等待";
constexpr const char* kTooShortMessage = "文件长度小于你所输入圈数,不处理";
constexpr const char* kReadFailedEnding = "读文件出现了我意想不到的错误\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";
constexpr const char* kForwardTempEnding = "磁盘空间不足或者你没有管理员权限\n已处理过文件可以逆向翻进行恢复";
constexpr const char* kBackwardTempEnding = "磁盘空间不足或者你没有管理员权限\n程序即将安全结束\n已处理过文件可以逆向翻进行恢复";

[[noreturn]] void EndProgram(AttributeGuard& attributes, const char* message, TempFile* temp = nullptr)
{
    if (temp)
        temp->Finish();
    attributes.Restore();
    AfxMessageBox(message, MB_OK);
    crt::exit(0);
}

void RefuseTooShort(const CString& path) { AfxMessageBox(path + kTooShortMessage, MB_OK); }

// Opens the file for reading and measures it through the same descriptor; the length
// is -1 when it cannot be opened. A file its owner may not read is cleared for it. Opened
// for writing too where it can be, so that the copy back needs no open of its own.
SourceFile OpenToRead(const CString& path, AttributeGuard& attributes)
{
    SourceFile file;
    file.fd = crt::openFile(path, _O_RDWR, &file.identity);
    file.writable = file.fd >= 0;
    if (file.fd < 0)
        file.fd = crt::openFile(path, _O_RDONLY, &file.identity);
    if (file.fd < 0 && attributes.Clearable()) {
        attributes.Clear();
        file.fd = crt::openFile(path, _O_RDONLY, &file.identity);
    }
    if (file.fd < 0)
        file.identity.length = -1;
    else
        attributes.Seen(file.identity);
    return file;
}

// Folders, FIFOs, devices and sockets are refused like a file that is too short, whether
// or not they could be opened.
bool IsNoPlainFile(const CString& path, const SourceFile& file)
{
    if (file.fd >= 0)
        return !file.identity.regular;
    crt::FileIdentity identity;
    return crt::fileIdentity(path, &identity) && !identity.regular;
}

// Opens the temp file, or ends the program with the given message. The temp file itself
// is refused like a file that is too short.
bool OpenTemp(std::optional<TempFile>& temp, const std::optional<std::string>& tempPath, const CString& path,
              SourceFile& file, AttributeGuard& attributes, const char* ending)
{
    if (tempPath)
        temp.emplace(*tempPath);
    if (!temp || !temp->Open()) {
        _close(file.fd);
        EndProgram(attributes, ending);
    }
    if (temp->Holds(file.identity)) {
        _close(file.fd);
        temp.reset();
        RefuseTooShort(path);
        return false;
    }
    return true;
}

// Copies k bytes from the start, reporting k - 1 - i for the byte at i; stops early at
// the end.
BlockCopyResult CountedCopy(CFlipDlg& dialog, SourceFile& file, TempFile& temp, int64_t k)
{
    RemainingCounter counter(dialog);
    BlockCopyResult copy = CopyBlocks(file, 0, temp, k, [&](uint8_t*, size_t size, int64_t offset) {
        counter.CountedDown(k - 1 - offset, k - offset - static_cast<int64_t>(size));
    });
    counter.Finish();
    return copy;
}

} // namespace

void CFlipDlg::RotateFileForward(CString path, int rounds)
{
    const int64_t n = rounds;
    AttributeGuard attributes(path);
    // Measured before the first line is shown, so that both lines go in one visit.
    SourceFile file = OpenToRead(path, attributes);
    const int64_t length = file.identity.length;
    if (n > length || IsNoPlainFile(path, file)) {
        _close(file.fd);
        LogLine(kStartLine, TRUE);
        RefuseTooShort(path);
        return;
    }
    const std::optional<std::string> tempPath = TempFile::LookUpPath();
    if (tempPath)
        LogLines({kStartLine, kAllWellLine}, TRUE);
    else
        LogLine(kStartLine, TRUE);
    if (file.fd < 0)
        EndProgram(attributes, kReadFailedEnding);
    std::optional<TempFile> temp;
    if (!OpenTemp(temp, tempPath, path, file, attributes, kForwardTempEnding))
        return;

    // A negative offset fails and leaves the stream at the start: the whole file.
    BlockCopyResult tail = CopyBlocks(file, std::max<int64_t>(n, 0), *temp, kToTheEnd);
    BlockCopyResult head = CountedCopy(*this, file, *temp, n);

    bool changed = tail.readFailed || head.readFailed || temp->Written() != length;
    CopyBackIfComplete(path, file, *temp, changed, attributes);
}

void CFlipDlg::RotateFileBackward(CString path, int rounds)
{
    const int64_t n = rounds;
    AttributeGuard attributes(path);
    const std::optional<std::string> tempPath = TempFile::LookUpPath();
    if (tempPath)
        LogLines({kStartLine, kAllWellLine}, TRUE);
    else
        LogLine(kStartLine, TRUE);

    SourceFile file = OpenToRead(path, attributes);
    if (IsNoPlainFile(path, file)) {
        _close(file.fd);
        RefuseTooShort(path);
        return;
    }
    if (file.fd < 0)
        EndProgram(attributes, kReadFailedEnding);
    const int64_t length = file.identity.length;
    std::optional<TempFile> temp;
    if (!OpenTemp(temp, tempPath, path, file, attributes, kBackwardTempEnding))
        return;

    // Before the start (n > length) the seek fails and the whole file is copied; past
    // the end (n < 0) nothing is.
    const int64_t tailStart = n > length ? 0 : length - n;
    BlockCopyResult tail = CopyBlocks(file, tailStart, *temp, n < 0 ? 0 : kToTheEnd);
    // The temp file stays open and locked between the two passes, and the file is read
    // through the descriptor it was measured by, so nothing can slip in between.
    if (n > length) {
        _close(file.fd);
        temp.reset();
        RefuseTooShort(path);
        return;
    }

    const int64_t k = length - n;
    BlockCopyResult head = CountedCopy(*this, file, *temp, k);

    bool changed = tail.readFailed || head.readFailed || temp->Written() != length;
    CopyBackIfComplete(path, file, *temp, changed, attributes);
}

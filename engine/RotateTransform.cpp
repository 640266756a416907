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
constexpr const char* kAppendEnding = "磁盘空间不足或者你没有管理员权限\n程序即将无耐中断结束";

[[noreturn]] void EndProgram(AttributeGuard& attributes, const char* message, TempFile* temp = nullptr)
{
    if (temp)
        temp->Finish();
    attributes.Restore();
    AfxMessageBox(message, MB_OK);
    crt::exit(0);
}

void RefuseTooShort(const CString& path) { AfxMessageBox(path + kTooShortMessage, MB_OK); }

// Folders, FIFOs, devices and the temp file are refused like a file that is too short.
bool IsRefusedKind(const CString& path, const std::optional<std::string>& tempPath)
{
    crt::FileIdentity identity;
    return crt::fileIdentity(path, &identity) && !IsTransformTarget(identity, tempPath);
}

bool IsSameFile(const crt::FileIdentity& identity, std::FILE* stream)
{
    crt::FileIdentity other;
    return crt::fileIdentity(stream, &other) && other.device == identity.device && other.inode == identity.inode;
}

// Opens the file for reading, or ends the program when it cannot; what turns out to be
// no plain file once open is refused like a short one, and nothing is returned.
Stream OpenToRead(const CString& path, const std::optional<std::string>& tempPath, AttributeGuard& attributes)
{
    Stream file(crt::fopen(path, "rb"));
    if (!file)
        EndProgram(attributes, kReadFailedEnding);
    if (!IsTransformTarget(file.get(), tempPath)) {
        RefuseTooShort(path);
        return nullptr;
    }
    return file;
}

// Opens the temp file, or ends the program with the given message.
void OpenTemp(std::optional<TempFile>& temp, const std::optional<std::string>& tempPath, AttributeGuard& attributes,
              const char* ending)
{
    if (tempPath)
        temp.emplace(*tempPath);
    if (!temp || !temp->Open())
        EndProgram(attributes, ending);
}

// Copies k bytes, reporting k - 1 - i for the byte at i; stops early at the end.
BlockCopyResult CountedCopy(CFlipDlg& dialog, std::FILE* file, TempFile& temp, int64_t k)
{
    RemainingCounter counter(dialog);
    BlockCopyResult copy = CopyBlocks(file, temp, k, [&](uint8_t*, size_t size, int64_t offset) {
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
    LogLine(kStartLine, TRUE);
    const int64_t length = MeasureLength(path);
    std::optional<std::string> tempPath = TempFile::LookUpPath();
    if (n > length || IsRefusedKind(path, tempPath)) {
        RefuseTooShort(path);
        return;
    }
    if (tempPath)
        LogLine(kAllWellLine, TRUE);

    Stream file = OpenToRead(path, tempPath, attributes);
    if (!file)
        return;
    std::optional<TempFile> temp;
    OpenTemp(temp, tempPath, attributes, kForwardTempEnding);

    // A negative offset fails and leaves the stream at the start: the whole file.
    fseeko(file.get(), n, SEEK_SET);
    BlockCopyResult tail = CopyBlocks(file.get(), *temp, kToTheEnd);
    std::rewind(file.get());
    BlockCopyResult head = CountedCopy(*this, file.get(), *temp, n);
    file.reset();

    bool changed = tail.readFailed || head.readFailed || temp->Written() != length;
    CopyBackIfComplete(path, *temp, changed, &attributes);
}

void CFlipDlg::RotateFileBackward(CString path, int rounds)
{
    const int64_t n = rounds;
    AttributeGuard attributes(path);
    LogLine(kStartLine, TRUE);
    std::optional<std::string> tempPath = TempFile::LookUpPath();
    if (tempPath)
        LogLine(kAllWellLine, TRUE);
    if (IsRefusedKind(path, tempPath)) {
        RefuseTooShort(path);
        return;
    }

    Stream file = OpenToRead(path, tempPath, attributes);
    if (!file)
        return;
    const int64_t length = MeasureLength(path);
    std::optional<TempFile> temp;
    OpenTemp(temp, tempPath, attributes, kBackwardTempEnding);

    // Before the start (n > length) the seek fails and the whole file is copied; past
    // the end (n < 0) nothing is.
    fseeko(file.get(), -n, SEEK_END);
    BlockCopyResult tail = CopyBlocks(file.get(), *temp, kToTheEnd);
    temp->Flush();

    crt::FileIdentity first;
    crt::fileIdentity(file.get(), &first);
    file.reset();

    file.reset(crt::fopen(path, "rb"));
    if (!file)
        EndProgram(attributes, kReadFailedEnding, &*temp);
    bool replaced = !IsSameFile(first, file.get());
    std::rewind(file.get());
    // The temp file stays open and locked between the two passes; the second one goes
    // on after the first one's bytes.
    if (!temp->SeekToEnd())
        EndProgram(attributes, kAppendEnding, &*temp);
    if (n > length) {
        file.reset();
        temp.reset();
        RefuseTooShort(path);
        return;
    }

    const int64_t k = length - n;
    fseeko(file.get(), 0, SEEK_SET);
    BlockCopyResult head = CountedCopy(*this, file.get(), *temp, k);
    temp->Finish();
    file.reset();

    // The second pass reads a measured number of bytes, so only the length tells
    // whether the file grew while it was read.
    bool changed = replaced || tail.readFailed || head.readFailed || temp->Written() != length ||
                   MeasureLength(path) != length;
    CopyBackIfComplete(path, *temp, changed, &attributes);
}

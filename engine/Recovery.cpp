#include "engine/Recovery.h"

#include "engine/Checksum.h"
#include "ui/FlipDlg.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// The first line says whether the record holds a copy in progress; the same length
// both ways, so clearing it is one small write over the old one.
constexpr const char* kActiveHeader = "flip-recovery 1\n";
constexpr const char* kClearedHeader = "flip-recovery 0\n";
constexpr const char* kCompletedLine = "上次中断的文件%s已恢复完整";
constexpr const char* kMismatchMessage =
    "上次中断的文件%s无法自动恢复\n临时文件%s与记录不符,两个文件都保持原样\n请检查后删除%s";
constexpr const char* kReplacedMessage =
    "上次中断的文件%s已被移走或换成别的文件,无法自动恢复\n它的完整结果在临时文件%s中,两个文件都保持原样\n请检查后删除%s";
constexpr const char* kStillFailingMessage = "上次中断的文件%s仍然无法写回\n完整的结果在%s中,下次启动时会再试";

std::string readAll(const std::string& path)
{
    std::string content;
    Stream in(crt::fopen(path.c_str(), "rb"));
    if (!in)
        return content;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        content.append(buffer, n);
    return content;
}

// "name value\n" with a decimal value; advances at past the line.
template <typename Number> bool readField(const std::string& text, size_t& at, const char* name, Number* value)
{
    std::string prefix = std::string(name) + " ";
    if (text.compare(at, prefix.size(), prefix) != 0)
        return false;
    const char* begin = text.data() + at + prefix.size();
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(begin, end, *value);
    if (error != std::errc() || stop == end || *stop != '\n')
        return false;
    at = static_cast<size_t>(stop - text.data()) + 1;
    return true;
}

// Written over the start of the file that is there, which it may be shorter than.
bool writeOver(const std::string& path, const std::string& bytes)
{
    Stream out(crt::fopen(path.c_str(), "rb+"));
    if (!out)
        out.reset(crt::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    return std::fclose(out.release()) == 0 && written;
}

// The temp file's length and checksum, read through the descriptor it is then copied from.
bool matchesRecord(int temp, const RecoveryRecord& record)
{
    Checksum checksum;
    int64_t length = 0;
    static thread_local char buffer[1 << 16];
    int64_t n;
    while ((n = crt::readAt(temp, buffer, sizeof buffer, length)) > 0) {
        checksum.Add(buffer, static_cast<size_t>(n));
        length += n;
    }
    return n == 0 && length == record.length && checksum.Value() == record.checksum;
}

PendingCopy finishCopy(int temp, const RecoveryRecord& record)
{
    if (!matchesRecord(temp, record))
        return PendingCopy::Mismatch;
    // The copy was interrupted in place, so the file still has the result's length.
    crt::FileIdentity expected{record.device, record.inode, true, false, record.length, record.birth};
    crt::FileIdentity now;
    const char* target = record.target.c_str();
    if (!crt::fileIdentity(target, &now) || !crt::sameFile(now, expected))
        return PendingCopy::Replaced;
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    crt::CopyOverResult copied = crt::copyOver(temp, record.length, target, expected);
    if (record.attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(target, record.attributes);
    switch (copied) {
    case crt::CopyOverResult::Copied: return PendingCopy::Completed;
    case crt::CopyOverResult::Untouched: return PendingCopy::Replaced;
    case crt::CopyOverResult::Failed: break;
    }
    return PendingCopy::CopyFailed;
}

} // namespace

std::string RecordPathFor(const std::string& tempPath)
{
    size_t dot = tempPath.rfind('.');
    size_t slash = tempPath.rfind('/');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? tempPath.substr(0, dot)
                                                                                                : tempPath;
    return stem + ".rec";
}

namespace {

template <typename Number>
void appendField(std::string& out, std::string_view name, Number value)
{
    char digits[24];
    out += name;
    out += ' ';
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    out += '\n';
}

} // namespace

// Written for every file a run flips, so it is built in one buffer.
std::string FormatRecord(const RecoveryRecord& record)
{
    // The path goes last, with its length before it, so no byte of it can be misread.
    std::string body;
    body.reserve(160 + record.target.size());
    appendField(body, "length", record.length);
    appendField(body, "xxh3", record.checksum);
    appendField(body, "attributes", record.attributes);
    appendField(body, "device", record.device);
    appendField(body, "inode", record.inode);
    appendField(body, "birth", record.birth);
    appendField(body, "target", record.target.size());
    body += record.target;
    body += '\n';
    std::string text = kActiveHeader;
    text.reserve(64 + body.size());
    appendField(text, "check", Checksum::Of(body.data(), body.size()));
    text += body;
    return text;
}

std::string_view ClearedRecordStart() { return kClearedHeader; }

bool IsActiveRecordStart(std::string_view start) { return start.substr(0, std::strlen(kActiveHeader)) == kActiveHeader; }

bool WriteRecord(const std::string& recordPath, const RecoveryRecord& record)
{
    return writeOver(recordPath, FormatRecord(record));
}

bool ClearRecord(const std::string& recordPath)
{
    Stream out(crt::fopen(recordPath.c_str(), "rb+"));
    if (!out)
        return true;
    size_t size = std::strlen(kClearedHeader);
    bool written = std::fwrite(kClearedHeader, 1, size, out.get()) == size;
    return std::fclose(out.release()) == 0 && written;
}

std::optional<RecoveryRecord> ReadRecord(const std::string& recordPath)
{
    std::string text = readAll(recordPath);
    std::string header = kActiveHeader;
    if (text.compare(0, header.size(), header) != 0)
        return std::nullopt;
    size_t at = header.size();
    uint64_t check = 0;
    if (!readField(text, at, "check", &check))
        return std::nullopt;
    const size_t bodyStart = at;
    RecoveryRecord record;
    size_t targetSize = 0;
    if (!readField(text, at, "length", &record.length) || !readField(text, at, "xxh3", &record.checksum) ||
        !readField(text, at, "attributes", &record.attributes) || !readField(text, at, "device", &record.device) ||
        !readField(text, at, "inode", &record.inode) || !readField(text, at, "birth", &record.birth) ||
        !readField(text, at, "target", &targetSize))
        return std::nullopt;
    // Bytes after the end are left from a longer record written earlier.
    if (targetSize >= text.size() - at || text[at + targetSize] != '\n' ||
        Checksum::Of(text.data() + bodyStart, at + targetSize + 1 - bodyStart) != check)
        return std::nullopt;
    record.target = text.substr(at, targetSize);
    return record;
}

PendingCopyResult FinishPendingCopy(const std::string& tempPath)
{
    PendingCopyResult result;
    std::string recordPath = RecordPathFor(tempPath);
    std::optional<RecoveryRecord> record = ReadRecord(recordPath);
    if (!record)
        return result;
    result.target = record->target;
    int temp = crt::openFile(tempPath.c_str(), _O_RDONLY, nullptr);
    result.outcome = temp >= 0 ? finishCopy(temp, *record) : PendingCopy::Mismatch;
    _close(temp);
    if (result.outcome == PendingCopy::Completed)
        ClearRecord(recordPath);
    return result;
}

void ReportPendingCopy(const PendingCopyResult& result, const std::string& tempPath, CFlipDlg* dialog)
{
    CString text;
    switch (result.outcome) {
    case PendingCopy::None:
        return;
    case PendingCopy::Completed:
        text.Format(kCompletedLine, result.target.c_str());
        if (dialog)
            dialog->LogLine(text, FALSE);
        return;
    case PendingCopy::Mismatch:
        text.Format(kMismatchMessage, result.target.c_str(), tempPath.c_str(), RecordPathFor(tempPath).c_str());
        break;
    case PendingCopy::Replaced:
        text.Format(kReplacedMessage, result.target.c_str(), tempPath.c_str(), RecordPathFor(tempPath).c_str());
        break;
    case PendingCopy::CopyFailed:
        text.Format(kStillFailingMessage, result.target.c_str(), tempPath.c_str());
        break;
    }
    AfxMessageBox(text, MB_OK);
}

void CFlipDlg::RecoverInterruptedCopy()
{
    // Looking must not make the state directory: start-up leaves no trace.
    char directory[MAX_PATH];
    UINT length = crt::findWindowsDirectory(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::string tempPath = std::string(directory, length) + "/wintemp.dat";
    if (!ReadRecord(RecordPathFor(tempPath)))
        return;
    // Under the temp file's lock. A flip that holds it is alive and finishes its own
    // copy; waiting for it could mean waiting for its whole run, with no window shown.
    int lock = crt::openLocked(tempPath.c_str(), nullptr, false);
    if (lock < 0)
        return;
    PendingCopyResult result = FinishPendingCopy(tempPath);
    _close(lock);
    ReportPendingCopy(result, tempPath, this);
}

#include "engine/Recovery.h"

#include "engine/TransformSupport.h"
#include "ui/FlipDlg.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <zlib.h>

namespace {

constexpr const char* kRecordHeader = "flip-recovery 1\n";
constexpr const char* kCompletedLine = "上次中断的文件%s已恢复完整";
constexpr const char* kMismatchMessage =
    "上次中断的文件%s无法自动恢复\n临时文件%s与记录不符,两个文件都保持原样\n请检查后删除%s";
constexpr const char* kStillFailingMessage = "上次中断的文件%s仍然无法写回\n完整的结果在%s中,下次启动时会再试";

std::string readAll(const std::string& path, bool* ok)
{
    std::string content;
    Stream in(crt::fopen(path.c_str(), "rb"));
    *ok = in != nullptr;
    if (!in)
        return content;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        content.append(buffer, n);
    *ok = !std::ferror(in.get());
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

// The temp file's length and checksum, read through a descriptor of its own.
bool matchesRecord(const std::string& tempPath, const RecoveryRecord& record)
{
    Stream in(crt::fopen(tempPath.c_str(), "rb"));
    if (!in)
        return false;
    uLong crc = crc32_z(0, nullptr, 0);
    int64_t length = 0;
    static thread_local char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer), n);
        length += static_cast<int64_t>(n);
    }
    return !std::ferror(in.get()) && length == record.length && static_cast<uint32_t>(crc) == record.crc;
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

bool WriteRecord(const std::string& recordPath, const RecoveryRecord& record)
{
    // The path goes last, with its length before it, so no byte of it can be misread.
    std::string text = kRecordHeader;
    text += "length " + std::to_string(record.length) + "\n";
    text += "crc32 " + std::to_string(record.crc) + "\n";
    text += "attributes " + std::to_string(record.attributes) + "\n";
    text += "target " + std::to_string(record.target.size()) + "\n";
    text += record.target;
    text += "\n";

    std::string newPath = recordPath + ".new";
    Stream out(crt::fopen(newPath.c_str(), "wb"));
    if (!out)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    written = std::fclose(out.release()) == 0 && written;
    if (!written || std::rename(newPath.c_str(), recordPath.c_str()) != 0) {
        std::remove(newPath.c_str());
        return false;
    }
    return true;
}

std::optional<RecoveryRecord> ReadRecord(const std::string& recordPath)
{
    bool ok = false;
    std::string text = readAll(recordPath, &ok);
    std::string header = kRecordHeader;
    if (!ok || text.compare(0, header.size(), header) != 0)
        return std::nullopt;
    RecoveryRecord record;
    size_t at = header.size();
    size_t targetSize = 0;
    if (!readField(text, at, "length", &record.length) || !readField(text, at, "crc32", &record.crc) ||
        !readField(text, at, "attributes", &record.attributes) || !readField(text, at, "target", &targetSize))
        return std::nullopt;
    if (text.size() != at + targetSize + 1 || text.back() != '\n')
        return std::nullopt;
    record.target = text.substr(at, targetSize);
    return record;
}

bool RecordExists(const std::string& recordPath)
{
    crt::FileIdentity identity;
    return crt::fileIdentity(recordPath.c_str(), &identity);
}

PendingCopyResult FinishPendingCopy(const std::string& tempPath)
{
    PendingCopyResult result;
    std::string recordPath = RecordPathFor(tempPath);
    if (!RecordExists(recordPath))
        return result;
    std::optional<RecoveryRecord> record = ReadRecord(recordPath);
    if (!record || !matchesRecord(tempPath, *record)) {
        result.outcome = PendingCopy::Mismatch;
        result.target = record ? record->target : recordPath;
        return result;
    }
    result.target = record->target;
    const char* target = record->target.c_str();
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileA(tempPath.c_str(), target, FALSE)) {
        if (record->attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesA(target, record->attributes);
        result.outcome = PendingCopy::CopyFailed;
        return result;
    }
    if (record->attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(target, record->attributes);
    std::remove(recordPath.c_str());
    result.outcome = PendingCopy::Completed;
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
    std::optional<std::string> tempPath = std::string(directory, length) + "/wintemp.dat";
    if (!RecordExists(RecordPathFor(*tempPath)))
        return;
    // Under the temp file's lock: a flip that is working waits for nobody, and this one
    // waits until it has finished its file (and maybe this record) before looking.
    Stream lock(crt::fopenLocked(tempPath->c_str(), false));
    if (!lock)
        return;
    PendingCopyResult result = FinishPendingCopy(*tempPath);
    lock.reset();
    ReportPendingCopy(result, *tempPath, this);
}

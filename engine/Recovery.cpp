#include "engine/Recovery.h"

#include "engine/Checksum.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The first line says whether the record holds a copy in progress; the same length
// both ways, so clearing it is one small write over the old one.
constexpr const char* kActiveHeader = "flip-recovery 2\n";
constexpr const char* kClearedHeader = "flip-recovery 0\n";

std::string readAll(int fd)
{
    std::string content;
    char buffer[4096];
    for (int64_t n; (n = crt::readAt(fd, buffer, sizeof buffer, static_cast<int64_t>(content.size()))) > 0;)
        content.append(buffer, static_cast<size_t>(n));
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

template <typename Number> void appendField(std::string& out, std::string_view name, Number value)
{
    char digits[24];
    out += name;
    out += ' ';
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    out += '\n';
}

constexpr size_t kBlock = size_t(1) << 20;

// The temp file's length and checksum, read through the descriptor it is then copied from.
bool matchesRecord(int temp, const RecoveryRecord& record)
{
    Checksum checksum;
    int64_t length = 0;
    std::vector<char> buffer(kBlock);
    int64_t n;
    while ((n = crt::readAt(temp, buffer.data(), buffer.size(), length)) > 0) {
        checksum.Add(buffer.data(), static_cast<size_t>(n));
        length += n;
    }
    return n == 0 && length == record.length && checksum.Value() == record.checksum;
}

// size bytes of the file from start on, going round to its beginning past length.
bool readRound(int fd, uint8_t* buffer, int64_t size, int64_t start, int64_t length)
{
    for (int64_t done = 0; done < size;) {
        int64_t at = (start + done) % length;
        int64_t want = std::min(size - done, length - at);
        if (crt::readAt(fd, buffer + done, static_cast<size_t>(want), at) != want)
            return false;
        done += want;
    }
    return true;
}

// What the target holds, against what an interrupted copy can have left in it: the
// result's first bytes over the rest of the original.
struct TargetContent {
    bool leftByTheCopy = false; // a prefix of the result over the rest of the original
    bool isOriginal = true;
    bool resultIsOriginal = true;
};

TargetContent compareTarget(int target, int temp, const RecoveryRecord& record)
{
    TargetContent found;
    const int64_t length = record.length;
    std::vector<uint8_t> now(kBlock), result(kBlock), original(kBlock);
    bool inPrefix = true;
    for (int64_t at = 0; at < length;) {
        int64_t size = std::min<int64_t>(length - at, kBlock);
        if (crt::readAt(target, now.data(), static_cast<size_t>(size), at) != size ||
            crt::readAt(temp, result.data(), static_cast<size_t>(size), at) != size ||
            !readRound(temp, original.data(), size, (at + record.inverse.rotate) % length, length))
            return TargetContent{};
        for (int64_t i = 0; i < size; ++i) {
            const uint8_t o = static_cast<uint8_t>(original[i] + record.inverse.add);
            inPrefix = inPrefix && now[i] == result[i];
            if (!inPrefix && now[i] != o)
                return TargetContent{};
            found.isOriginal = found.isOriginal && now[i] == o;
            found.resultIsOriginal = found.resultIsOriginal && result[i] == o;
        }
        at += size;
    }
    found.leftByTheCopy = true;
    return found;
}

// What finishing the copy may do with the target.
enum class TargetVerdict {
    Completable,   // what the interrupted copy left: it may be completed
    HoldsOriginal, // the original, written since: it stays, with its attributes back
    Other,         // anything else: it stays as it is
};

// The target may be completed when it is what the interrupted copy left, and not the
// original written back by someone since (the copy itself only ever changed it). The
// record is written before the target's attributes are cleared for the copy, so a
// changed attribute word accounts for a change time of its own. A target that holds the
// original although it was written since is left as it is: a copy killed as its first
// write began, before a byte of it landed, looks the same.
TargetVerdict judgeTarget(const char* target, const crt::FileIdentity& now, int fd, int temp, const RecoveryRecord& record)
{
    TargetContent content = compareTarget(fd, temp, record);
    bool untouched = now.modified == record.modified &&
                     (now.changed == record.changed || crt::attributeWord(target, now) != record.attributes);
    if (content.leftByTheCopy && (!content.isOriginal || content.resultIsOriginal || untouched))
        return TargetVerdict::Completable;
    return content.leftByTheCopy && content.isOriginal ? TargetVerdict::HoldsOriginal : TargetVerdict::Other;
}

void restoreAttributes(const char* target, const RecoveryRecord& record)
{
    if (record.attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(target, record.attributes);
}

PendingCopy finishCopy(int temp, const RecoveryRecord& record)
{
    if (!matchesRecord(temp, record))
        return PendingCopy::Mismatch;
    // The copy was interrupted in place, so the file still has the result's length. It
    // is held under its lock while it is compared and written, as a flip holds it.
    crt::FileIdentity expected;
    expected.device = record.device;
    expected.inode = record.inode;
    expected.birth = record.birth;
    crt::FileIdentity now;
    const char* target = record.target.c_str();
    if (!crt::fileIdentity(target, &now) || !crt::sameFile(now, expected) || now.length != record.length)
        return PendingCopy::Replaced;
    crt::Descriptor held(crt::openFileLocked(target, _O_RDONLY, &now, nullptr));
    if (held.get() < 0)
        return PendingCopy::CopyFailed;
    if (!crt::sameFile(now, expected) || now.length != record.length)
        return PendingCopy::Replaced;
    switch (judgeTarget(target, now, held.get(), temp, record)) {
    case TargetVerdict::Completable: break;
    case TargetVerdict::HoldsOriginal: restoreAttributes(target, record); return PendingCopy::Replaced;
    case TargetVerdict::Other: return PendingCopy::Replaced;
    }
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    crt::CopyOverResult copied = crt::copyOver(temp, record.length, target, now);
    restoreAttributes(target, record);
    switch (copied) {
    case crt::CopyOverResult::Copied: return PendingCopy::Completed;
    case crt::CopyOverResult::Untouched: return PendingCopy::Replaced;
    case crt::CopyOverResult::Failed: break;
    }
    return PendingCopy::CopyFailed;
}

// The pair under names nothing has yet, stamped with the time it was put aside:
// wintemp-YYYYMMDD-HHMMSS.dat and .rec next to them, then -2, -3... for a second pair
// within the second.
void keepAside(const std::string& tempPath, PendingCopyResult& result)
{
    const std::string recordPath = RecordPathFor(tempPath);
    const std::string stem = recordPath.substr(0, recordPath.size() - 4);
    const std::tm local = crt::localNow();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        std::string name = stem + stamp;
        if (n > 1)
            name.append(1, '-').append(std::to_string(n));
        crt::FileIdentity taken;
        if (crt::fileIdentity((name + ".rec").c_str(), &taken))
            continue;
        // Only a name that is taken is worth trying the next one for.
        if (!crt::renameNoReplace(tempPath.c_str(), (name + ".dat").c_str())) {
            if (errno == EEXIST)
                continue;
            return;
        }
        if (crt::renameNoReplace(recordPath.c_str(), (name + ".rec").c_str())) {
            result.keptTemp = name + ".dat";
            result.keptRecord = name + ".rec";
        } else {
            // Left apart, the record would be paired next with a new, empty temp file and
            // the user told of the wrong files: the pair stays where it was, as said.
            crt::renameNoReplace((name + ".dat").c_str(), tempPath.c_str());
        }
        return;
    }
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

// Written for every file a run flips, so it is built in one buffer.
std::string formatRecord(const RecoveryRecord& record)
{
    // The path goes last, with its length before it, so no byte of it can be misread.
    std::string body;
    body.reserve(240 + record.target.size());
    appendField(body, "length", record.length);
    appendField(body, "xxh3", record.checksum);
    appendField(body, "attributes", record.attributes);
    appendField(body, "device", record.device);
    appendField(body, "inode", record.inode);
    appendField(body, "birth", record.birth);
    appendField(body, "modified", record.modified);
    appendField(body, "changed", record.changed);
    appendField(body, "rotate", record.inverse.rotate);
    appendField(body, "add", unsigned(record.inverse.add));
    appendField(body, "target", record.target.size());
    body += record.target;
    body += '\n';
    std::string text = kActiveHeader;
    text.reserve(64 + body.size());
    appendField(text, "check", Checksum::Of(body.data(), body.size()));
    text += body;
    return text;
}

} // namespace

bool IsActiveRecordStart(std::string_view start) { return start.substr(0, std::strlen(kActiveHeader)) == kActiveHeader; }

bool WriteRecord(int recordFd, const RecoveryRecord& record)
{
    std::string text = formatRecord(record);
    return recordFd >= 0 && crt::writeAt(recordFd, text.data(), text.size(), 0);
}

bool ClearRecord(int recordFd)
{
    return recordFd >= 0 && crt::writeAt(recordFd, kClearedHeader, std::strlen(kClearedHeader), 0);
}

bool WriteRecord(const std::string& recordPath, const RecoveryRecord& record)
{
    crt::Descriptor out(crt::openPrivate(recordPath.c_str()));
    return WriteRecord(out.get(), record);
}

bool ClearRecord(const std::string& recordPath)
{
    crt::Descriptor out(crt::openPrivate(recordPath.c_str(), nullptr, false));
    return out.get() < 0 || ClearRecord(out.get());
}

std::optional<RecoveryRecord> ReadRecord(const std::string& recordPath)
{
    crt::Descriptor in(crt::openPrivate(recordPath.c_str(), nullptr, false));
    return in.get() >= 0 ? ReadRecord(in.get()) : std::nullopt;
}

std::optional<RecoveryRecord> ReadRecord(int recordFd)
{
    std::string text = readAll(recordFd);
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
    unsigned add = 0;
    if (!readField(text, at, "length", &record.length) || !readField(text, at, "xxh3", &record.checksum) ||
        !readField(text, at, "attributes", &record.attributes) || !readField(text, at, "device", &record.device) ||
        !readField(text, at, "inode", &record.inode) || !readField(text, at, "birth", &record.birth) ||
        !readField(text, at, "modified", &record.modified) || !readField(text, at, "changed", &record.changed) ||
        !readField(text, at, "rotate", &record.inverse.rotate) || !readField(text, at, "add", &add) ||
        !readField(text, at, "target", &targetSize))
        return std::nullopt;
    // Bytes after the end are left from a longer record written earlier.
    if (targetSize >= text.size() - at || text[at + targetSize] != '\n' ||
        Checksum::Of(text.data() + bodyStart, at + targetSize + 1 - bodyStart) != check)
        return std::nullopt;
    if (record.length < 0 || record.inverse.rotate < 0 || (record.length > 0 && record.inverse.rotate >= record.length) ||
        add > 255)
        return std::nullopt;
    record.inverse.add = static_cast<uint8_t>(add);
    record.target = text.substr(at, targetSize);
    return record;
}

PendingCopyResult FinishPendingCopy(const std::string& tempPath, int tempFd, int recordFd)
{
    PendingCopyResult result;
    std::optional<RecoveryRecord> record = ReadRecord(recordFd);
    if (!record)
        return result;
    result.target = record->target;
    result.tempPath = tempPath;
    result.outcome = finishCopy(tempFd, *record);
    if (result.outcome == PendingCopy::Completed)
        ClearRecord(recordFd);
    else
        keepAside(tempPath, result);
    return result;
}

#include "engine/Recovery.h"

#include "engine/Checksum.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The first line says whether the record holds copies in progress; the same length
// every way, so clearing it is one small write over the old one. Version 2 named one
// target; version 3 names the files of a batch.
constexpr const char* kActiveHeader = "flip-recovery 3\n";
constexpr const char* kSingleHeader = "flip-recovery 2\n";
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

// The result's length and checksum, read through the descriptor it is then copied from.
bool matchesRecord(int temp, const RecordedCopy& entry)
{
    const RecoveryRecord& record = entry.copy;
    Checksum checksum;
    int64_t length = 0;
    std::vector<char> buffer(kBlock);
    while (length < record.length) {
        size_t want = static_cast<size_t>(std::min<int64_t>(record.length - length, kBlock));
        int64_t n = crt::readAt(temp, buffer.data(), want, entry.offset + length);
        if (n <= 0)
            return false;
        checksum.Add(buffer.data(), static_cast<size_t>(n));
        length += n;
    }
    return checksum.Value() == record.checksum;
}

// The file holds the complete result: its checksum says so, whatever the temp file holds.
bool holdsResult(int target, const RecoveryRecord& record)
{
    Checksum checksum;
    int64_t length = 0;
    std::vector<char> buffer(kBlock);
    int64_t n;
    while ((n = crt::readAt(target, buffer.data(), buffer.size(), length)) > 0) {
        checksum.Add(buffer.data(), static_cast<size_t>(n));
        length += n;
    }
    return n == 0 && length == record.length && checksum.Value() == record.checksum;
}

// size bytes of the result from start on, going round to its beginning past length.
bool readRound(int fd, int64_t base, uint8_t* buffer, int64_t size, int64_t start, int64_t length)
{
    for (int64_t done = 0; done < size;) {
        int64_t at = (start + done) % length;
        int64_t want = std::min(size - done, length - at);
        if (crt::readAt(fd, buffer + done, static_cast<size_t>(want), base + at) != want)
            return false;
        done += want;
    }
    return true;
}

// After a power cut each sector of the file holds what the copy wrote, or what was there,
// in any mix, not only a prefix of the new content: writeback takes pages in any order.
// Within a sector the copy may have stopped part-way, as a kill stops it, where the
// result is read from a place in the temp file that is not aligned to the sector.
constexpr int64_t kSector = 512;

// The sector holds the result's first bytes and the original's last ones, either of
// them possibly empty.
bool leftByACopy(const uint8_t* now, const uint8_t* result, const uint8_t* original, size_t size)
{
    size_t split = 0;
    while (split < size && now[split] == result[split])
        ++split;
    return std::memcmp(now + split, original + split, size - split) == 0;
}

// What the target holds, against what an interrupted copy can have left in it.
struct TargetContent {
    bool leftByTheCopy = false; // every sector what a copy can have left in it
    bool isOriginal = true;
    bool resultIsOriginal = true;
};

TargetContent compareTarget(int target, int temp, const RecordedCopy& entry)
{
    const RecoveryRecord& record = entry.copy;
    TargetContent found;
    const int64_t length = record.length;
    std::vector<uint8_t> now(kBlock), result(kBlock), original(kBlock);
    for (int64_t at = 0; at < length;) {
        int64_t size = std::min<int64_t>(length - at, kBlock);
        if (crt::readAt(target, now.data(), static_cast<size_t>(size), at) != size ||
            crt::readAt(temp, result.data(), static_cast<size_t>(size), entry.offset + at) != size ||
            !readRound(temp, entry.offset, original.data(), size, (at + record.inverse.rotate) % length, length))
            return TargetContent{};
        for (int64_t i = 0; i < size; ++i)
            original[i] = static_cast<uint8_t>(original[i] + record.inverse.add);
        for (int64_t sector = 0; sector < size; sector += kSector) {
            const size_t n = static_cast<size_t>(std::min(kSector, size - sector));
            if (!leftByACopy(&now[sector], &result[sector], &original[sector], n))
                return TargetContent{};
            const bool isOriginal = std::memcmp(&now[sector], &original[sector], n) == 0;
            found.isOriginal = found.isOriginal && isOriginal;
            found.resultIsOriginal = found.resultIsOriginal && std::memcmp(&result[sector], &original[sector], n) == 0;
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
// original written back by someone since (the copy itself only ever changed it). Times
// are looked at only for a file that holds the whole original. The
// record is written before the target's attributes are cleared for the copy, so a
// changed attribute word accounts for a change time of its own. A target that holds the
// original although it was written since is left as it is: a copy killed as its first
// write began, before a byte of it landed, looks the same.
TargetVerdict judgeTarget(const char* target, const crt::FileIdentity& now, int fd, int temp, const RecordedCopy& entry)
{
    const RecoveryRecord& record = entry.copy;
    TargetContent content = compareTarget(fd, temp, entry);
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

// The recorded file: a disk mounted again may give it another device number, so where
// both births are known they stand in for it.
bool recordedFile(const crt::FileIdentity& now, const RecoveryRecord& record)
{
    if (now.inode != record.inode)
        return false;
    return now.birth != 0 && record.birth != 0 ? now.birth == record.birth : now.device == record.device;
}

PendingCopy finishCopy(int temp, const RecordedCopy& entry)
{
    // The copy was interrupted in place, so the file still has the result's length. It
    // is held under its lock while it is compared and written, as a flip holds it.
    const RecoveryRecord& record = entry.copy;
    crt::FileIdentity now;
    const char* target = record.target.c_str();
    if (!crt::fileIdentity(target, &now) || !recordedFile(now, record) || now.length != record.length)
        return matchesRecord(temp, entry) ? PendingCopy::Replaced : PendingCopy::Mismatch;
    crt::Descriptor held(crt::openFileLocked(target, _O_RDONLY, &now, nullptr));
    if (held.get() < 0)
        return PendingCopy::CopyFailed;
    if (!recordedFile(now, record) || now.length != record.length)
        return PendingCopy::Replaced;
    if (holdsResult(held.get(), record)) {
        // Its copy was over; its attribute word may not have been given back yet. A program
        // killed before its sync may have left the copy in memory only: the record goes
        // once the file is on the disk.
        if (crt::attributeWord(target, now) != record.attributes)
            restoreAttributes(target, record);
        return crt::syncData(held.get()) ? PendingCopy::Done : PendingCopy::CopyFailed;
    }
    if (!matchesRecord(temp, entry))
        return PendingCopy::Mismatch;
    switch (judgeTarget(target, now, held.get(), temp, entry)) {
    case TargetVerdict::Completable: break;
    case TargetVerdict::HoldsOriginal: restoreAttributes(target, record); return PendingCopy::Replaced;
    case TargetVerdict::Other: return PendingCopy::Replaced;
    }
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    crt::CopyOverResult copied = crt::copyOver(temp, record.length, target, now, -1, entry.offset, true);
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

// The path goes last, with its length before it, so no byte of it can be misread.
void appendCopy(std::string& body, const RecoveryRecord& record)
{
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
}

// One target's fields from at on, advancing past its path.
bool readCopy(const std::string& text, size_t& at, RecoveryRecord& record)
{
    size_t targetSize = 0;
    unsigned add = 0;
    if (!readField(text, at, "length", &record.length) || !readField(text, at, "xxh3", &record.checksum) ||
        !readField(text, at, "attributes", &record.attributes) || !readField(text, at, "device", &record.device) ||
        !readField(text, at, "inode", &record.inode) || !readField(text, at, "birth", &record.birth) ||
        !readField(text, at, "modified", &record.modified) || !readField(text, at, "changed", &record.changed) ||
        !readField(text, at, "rotate", &record.inverse.rotate) || !readField(text, at, "add", &add) ||
        !readField(text, at, "target", &targetSize))
        return false;
    // Bytes after the end are left from a longer record written earlier.
    if (targetSize >= text.size() - at || text[at + targetSize] != '\n')
        return false;
    if (record.length < 0 || record.inverse.rotate < 0 || (record.length > 0 && record.inverse.rotate >= record.length) ||
        add > 255)
        return false;
    record.inverse.add = static_cast<uint8_t>(add);
    record.target = text.substr(at, targetSize);
    at += targetSize + 1;
    return true;
}

std::optional<std::vector<RecordedCopy>> parseRecord(const std::string& text)
{
    const size_t headerSize = std::strlen(kActiveHeader);
    const bool single = text.compare(0, headerSize, kSingleHeader) == 0;
    if (!single && text.compare(0, headerSize, kActiveHeader) != 0)
        return std::nullopt;
    size_t at = headerSize;
    uint64_t check = 0;
    if (!readField(text, at, "check", &check))
        return std::nullopt;
    const size_t bodyStart = at;
    size_t count = 1;
    if (!single && (!readField(text, at, "copies", &count) || count == 0 || count > text.size()))
        return std::nullopt;
    std::vector<RecordedCopy> copies(count);
    for (RecordedCopy& entry : copies)
        if ((!single && !readField(text, at, "offset", &entry.offset)) || entry.offset < 0 || !readCopy(text, at, entry.copy))
            return std::nullopt;
    if (Checksum::Of(text.data() + bodyStart, at - bodyStart) != check)
        return std::nullopt;
    return copies;
}

} // namespace

bool IsActiveRecordStart(std::string_view start)
{
    const size_t size = std::strlen(kActiveHeader);
    return start.substr(0, size) == kActiveHeader || start.substr(0, size) == kSingleHeader;
}

// A batch of thousands of files is written in pieces, not built whole: its body first,
// behind a header of fixed length, then the header with the body's checksum, so that a
// record the program dies while writing still reads as none.
bool WriteRecord(int recordFd, const std::vector<RecordedCopy>& copies)
{
    if (recordFd < 0)
        return false;
    constexpr size_t kPiece = size_t(64) << 10;
    char check[32];
    const size_t headerSize = std::strlen(kActiveHeader) + std::snprintf(check, sizeof check, "check %020llu\n", 0ull);
    Checksum checksum;
    std::string piece;
    piece.reserve(kPiece + 4096);
    int64_t at = static_cast<int64_t>(headerSize);
    auto flush = [&] {
        checksum.Add(piece.data(), piece.size());
        bool written = crt::writeAt(recordFd, piece.data(), piece.size(), at);
        at += static_cast<int64_t>(piece.size());
        piece.clear();
        return written;
    };
    appendField(piece, "copies", copies.size());
    for (const RecordedCopy& entry : copies) {
        appendField(piece, "offset", entry.offset);
        appendCopy(piece, entry.copy);
        if (piece.size() >= kPiece && !flush())
            return false;
    }
    if (!flush())
        return false;
    std::snprintf(check, sizeof check, "check %020llu\n", static_cast<unsigned long long>(checksum.Value()));
    std::string header = std::string(kActiveHeader) + check;
    return crt::writeAt(recordFd, header.data(), header.size(), 0);
}

bool WriteRecord(int recordFd, const RecoveryRecord& record) { return WriteRecord(recordFd, {RecordedCopy{record, 0}}); }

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
    std::optional<std::vector<RecordedCopy>> copies = ReadRecords(recordFd);
    return copies ? std::optional(copies->front().copy) : std::nullopt;
}

std::optional<std::vector<RecordedCopy>> ReadRecords(int recordFd) { return parseRecord(readAll(recordFd)); }

PendingCopyResult FinishPendingCopy(const std::string& tempPath, int tempFd, int recordFd)
{
    PendingCopyResult result;
    std::optional<std::vector<RecordedCopy>> copies = ReadRecords(recordFd);
    if (!copies)
        return result;
    result.tempPath = tempPath;
    result.outcome = PendingCopy::Completed;
    for (const RecordedCopy& entry : *copies) {
        PendingCopy outcome = finishCopy(tempFd, entry);
        result.targets.push_back({outcome, entry.copy.target});
        if (result.outcome == PendingCopy::Completed && outcome != PendingCopy::Completed && outcome != PendingCopy::Done)
            result.outcome = outcome;
    }
    if (result.outcome == PendingCopy::Completed)
        ClearRecord(recordFd);
    else
        keepAside(tempPath, result);
    return result;
}

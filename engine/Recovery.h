// A copy back that a killed or crashed program, or a power cut, left half done. Before
// the temp file is copied over its targets, a record next to it names each target, where
// its result lies in the temp file, the result's length and checksum, the target's saved
// attribute word, its times as the copy began and how the result gives back the
// original; it is cleared once every copy is complete and on the disk. A record found
// later means a target may be half written while the temp file still holds its complete
// new content, so the copy is finished before anything else uses the temp file, when the
// target is what the interrupted copy can have left. A copy that
// cannot be finished is kept aside with its temp file under new names, which nothing
// touches again, and a new temp file takes their place.
#pragma once

#include "engine/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a result gives back the original: original[i] = result[(i + rotate) % length] + add.
struct ResultInverse {
    int64_t rotate = 0;
    uint8_t add = 0;
};

struct RecoveryRecord {
    std::string target; // any bytes, newlines included
    int64_t length = 0;
    uint64_t checksum = 0; // of the temp file's content (see Checksum)
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    // The file being written: a path that names another file now is not written over.
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth = 0;
    // Its times as the copy began: a file with the same times has not been written since.
    int64_t modified = 0;
    int64_t changed = 0;
    ResultInverse inverse;
};

// One target of a record, and where its result lies in the temp file: a record names
// every file of a batch, their results laid one after another.
struct RecordedCopy {
    RecoveryRecord copy;
    int64_t offset = 0;
};

std::string RecordPathFor(const std::string& tempPath);
// The record file stays, like the temp file, and each record is written over the last
// one in place: making, renaming and removing a file for every file flipped would cost
// more than flipping a small one. A checksum of its own tells a whole record from one
// the program died while writing, which means the copy back had not begun.
bool WriteRecord(const std::string& recordPath, const RecoveryRecord& record);
bool ClearRecord(const std::string& recordPath);
// The same for a record file the caller keeps open (false when fd is not open), and
// whether a file's first bytes begin an active record.
bool WriteRecord(int recordFd, const RecoveryRecord& record);
bool WriteRecord(int recordFd, const std::vector<RecordedCopy>& copies);
bool ClearRecord(int recordFd);
bool IsActiveRecordStart(std::string_view start);
// Nullopt when there is no whole record of a copy in progress, or the record is no
// private file of the user's own. A single record gives its first target. A record
// written by an earlier version of flip, which named one target, is read as well.
std::optional<RecoveryRecord> ReadRecord(const std::string& recordPath);
std::optional<RecoveryRecord> ReadRecord(int recordFd);
std::optional<std::vector<RecordedCopy>> ReadRecords(int recordFd);

enum class PendingCopy {
    None,       // no record of a copy in progress
    Completed,  // the target has its complete new content again
    Done,       // the target had its complete new content already: nothing to say
    Mismatch,   // the temp file is not what the record describes: the pair is kept aside
    Replaced,   // the path names another file now, or it was written since: kept aside
    CopyFailed, // the temp file matches but writing the target failed: kept aside
};

struct PendingTarget {
    PendingCopy outcome = PendingCopy::None;
    std::string target;
};

struct PendingCopyResult {
    // Completed when every target of the record has its new content; otherwise how the
    // first that has not came out, and the pair is kept aside.
    PendingCopy outcome = PendingCopy::None;
    std::vector<PendingTarget> targets; // in the record's order
    std::string tempPath;
    // Where the pair now lies when it was kept aside; empty when it could not be moved.
    std::string keptTemp, keptRecord;
};

// Finishes the copies that the record open at recordFd describes, from the temp file
// open at tempFd; the caller holds the temp file's lock. A target already holding its
// complete result is done, whatever the temp file holds now. When a copy cannot be
// finished the pair is kept aside: both files get new names, so that the caller opens
// new ones. What is completed is on the disk before the record is cleared.
PendingCopyResult FinishPendingCopy(const std::string& tempPath, int tempFd, int recordFd);

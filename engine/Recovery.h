// A copy back that a killed or crashed program left half done. Before the temp file is
// copied over a target, a record next to it names the target, the result's length and
// checksum and the target's saved attribute word; it is cleared once the copy is complete.
// A record found later means the target may be half written while the temp file still
// holds its complete new content, so the copy is finished before anything else uses
// the temp file.
#pragma once

#include "engine/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CFlipDlg;

struct RecoveryRecord {
    std::string target; // any bytes, newlines included
    int64_t length = 0;
    uint64_t checksum = 0; // of the temp file's content (see Checksum)
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    // The file being written: a path that names another file now is not written over.
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth = 0;
};

std::string RecordPathFor(const std::string& tempPath);
// The record file stays, like the temp file, and each record is written over the last
// one in place: making, renaming and removing a file for every file flipped would cost
// more than flipping a small one. A checksum of its own tells a whole record from one
// the program died while writing, which means the copy back had not begun.
bool WriteRecord(const std::string& recordPath, const RecoveryRecord& record);
bool ClearRecord(const std::string& recordPath);
// The same for a record file the caller keeps open: the bytes of a record, what is
// written over its start to clear it, and whether a file's first bytes begin one.
std::string FormatRecord(const RecoveryRecord& record);
std::string_view ClearedRecordStart();
bool IsActiveRecordStart(std::string_view start);
// Nullopt when there is no whole record of a copy in progress.
std::optional<RecoveryRecord> ReadRecord(const std::string& recordPath);

enum class PendingCopy {
    None,       // no record of a copy in progress
    Completed,  // the target has its complete new content again
    Mismatch,   // the temp file is not what the record describes: both left as they are
    Replaced,   // the path no longer names the file being written: both left as they are
    CopyFailed, // the temp file matches but writing the target failed: the record stays
};

struct PendingCopyResult {
    PendingCopy outcome = PendingCopy::None;
    std::string target;
};

// Finishes the copy that the record next to the temp file describes. The caller holds
// the temp file's lock.
PendingCopyResult FinishPendingCopy(const std::string& tempPath);
// Tells the user what FinishPendingCopy did: a line in the dialog's message list when
// the file was completed, a message box otherwise.
void ReportPendingCopy(const PendingCopyResult& result, const std::string& tempPath, CFlipDlg* dialog);

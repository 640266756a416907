// Moving bytes from a file into the temp file in large blocks.
#pragma once

#include "engine/TempFile.h"

#include <cstdint>
#include <functional>
#include <limits>

// An open file being transformed, with what was seen of it when it was opened.
struct SourceFile {
    int fd = -1;
    crt::FileIdentity identity;
    bool writable = false; // opened for writing too: the copy back can go through it
    // A file that fits in one block is read whole by its first copy, and its later copies
    // come from that read: on a folder of small files every read counts. The bytes it
    // gave; -1 before it.
    int64_t wholeRead = -1;
};

// Called for each block after it is read and before it is written, with the number of
// bytes of this copy that came before it; it may change the bytes in place.
using BlockVisitor = std::function<void(uint8_t* data, size_t size, int64_t offset)>;

struct BlockCopyResult {
    int64_t copied = 0;
    bool readFailed = false;
};

inline constexpr int64_t kToTheEnd = std::numeric_limits<int64_t>::max();

// Copies up to limit bytes of the file from offset on, stopping early at its end or at
// the first failed write into the temp file. Nothing is copied when limit <= 0, or when
// the disk has no room for the whole file (see TempFile::TakeFrom). The copies of one
// file take ranges that do not overlap, so a visitor's changes stay within its own.
BlockCopyResult CopyBlocks(SourceFile& source, int64_t offset, TempFile& temp, int64_t limit,
                           const BlockVisitor& visit = nullptr);

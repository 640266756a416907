// Moving bytes from a file into the temp file in large blocks.
#pragma once

#include "engine/SourceFile.h"
#include "engine/TempWriter.h"

#include <cstdint>
#include <functional>
#include <limits>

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
// the disk has no room for the whole file (see TempWriter::TakeFrom). The copies of one
// file take ranges that do not overlap, so a visitor's changes stay within its own.
BlockCopyResult CopyBlocks(SourceFile& source, int64_t offset, TempWriter& temp, int64_t limit,
                           const BlockVisitor& visit = nullptr);

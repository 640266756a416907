#include "engine/BlockCopy.h"

#include <algorithm>
#include <memory>

namespace {

constexpr size_t kBlockSize = size_t(1) << 20;

// One buffer per thread, left uninitialised: a folder of small files must not pay
// for clearing a megabyte per file.
uint8_t* blockBuffer()
{
    thread_local std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlockSize]);
    return buffer.get();
}

// A small file's range, from its one read into the block buffer.
BlockCopyResult CopyFromWholeRead(SourceFile& source, uint8_t* buffer, int64_t offset, TempWriter& temp, int64_t limit,
                                  const BlockVisitor& visit)
{
    BlockCopyResult result;
    if (limit <= 0 || temp.Failed())
        return result;
    if (source.wholeRead < 0) {
        // Up to a block, as a copy by blocks would: a file that grew meanwhile shows it.
        source.wholeRead = crt::readAt(source.Fd(), buffer, kBlockSize, 0);
        if (source.wholeRead < 0) {
            result.readFailed = true;
            return result;
        }
    }
    const int64_t size = std::min(limit, std::max<int64_t>(source.wholeRead - offset, 0));
    if (size == 0)
        return result;
    if (visit)
        visit(buffer + offset, static_cast<size_t>(size), 0);
    if (temp.Write(buffer + offset, static_cast<size_t>(size)))
        result.copied = size;
    return result;
}

} // namespace

BlockCopyResult CopyBlocks(SourceFile& source, int64_t offset, TempWriter& temp, int64_t limit,
                           const BlockVisitor& visit)
{
    uint8_t* buffer = blockBuffer();
    BlockCopyResult result;
    temp.TakeFrom(source.Identity());
    if (offset < 0)
        return result;
    if (source.Identity().length < static_cast<int64_t>(kBlockSize))
        return CopyFromWholeRead(source, buffer, offset, temp, limit, visit);
    while (result.copied < limit && !temp.Failed()) {
        size_t wanted = static_cast<size_t>(std::min<int64_t>(limit - result.copied, kBlockSize));
        int64_t got = crt::readAt(source.Fd(), buffer, wanted, offset + result.copied);
        if (got < 0) {
            result.readFailed = true;
            break;
        }
        if (got == 0)
            break;
        if (visit)
            visit(buffer, static_cast<size_t>(got), result.copied);
        if (!temp.Write(buffer, static_cast<size_t>(got)))
            break;
        result.copied += got;
        // A regular file reads short only at its end.
        if (got < static_cast<int64_t>(wanted))
            break;
    }
    return result;
}

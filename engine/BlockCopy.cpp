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

} // namespace

BlockCopyResult CopyBlocks(const SourceFile& source, int64_t offset, TempFile& temp, int64_t limit,
                           const BlockVisitor& visit)
{
    uint8_t* buffer = blockBuffer();
    BlockCopyResult result;
    temp.TakeFrom(source.identity);
    if (offset < 0)
        return result;
    while (result.copied < limit && !temp.Failed()) {
        size_t wanted = static_cast<size_t>(std::min<int64_t>(limit - result.copied, kBlockSize));
        int64_t got = crt::readAt(source.fd, buffer, wanted, offset + result.copied);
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

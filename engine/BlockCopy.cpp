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

BlockCopyResult CopyBlocks(std::FILE* source, TempFile& temp, int64_t limit, const BlockVisitor& visit)
{
    uint8_t* buffer = blockBuffer();
    BlockCopyResult result;
    temp.TakeFrom(source);
    while (result.copied < limit && !temp.Failed()) {
        size_t wanted = static_cast<size_t>(std::min<int64_t>(limit - result.copied, kBlockSize));
        size_t got = std::fread(buffer, 1, wanted, source);
        if (got == 0)
            break;
        if (visit)
            visit(buffer, got, result.copied);
        if (!temp.Write(buffer, got))
            break;
        result.copied += static_cast<int64_t>(got);
        if (got < wanted)
            break;
    }
    result.readFailed = std::ferror(source) != 0;
    return result;
}

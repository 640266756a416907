// The checksum that tells a complete temp file from one that is not what its recovery
// record describes. XXH3 from the xxHash library: it keeps up with the copy itself,
// where zlib's crc32 took a third of a big file's flip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class Checksum {
public:
    Checksum();
    ~Checksum();
    Checksum(const Checksum&) = delete;
    Checksum& operator=(const Checksum&) = delete;

    void Add(const void* data, size_t size);
    uint64_t Value() const;

    static uint64_t Of(const void* data, size_t size);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/*
 * Wraps an XXH3 64-bit streaming state behind a hidden struct: the constructor resets it, Add
 * feeds bytes, Value digests without ending the stream, and Of hashes one buffer at once.
 */
#include "engine/Checksum.h"

#include <xxhash.h>

struct Checksum::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

Checksum::Checksum() : m_state(std::make_unique<State>()) { XXH3_64bits_reset(m_state->xxh); }

Checksum::~Checksum() = default;

void Checksum::Add(const void* data, size_t size) { XXH3_64bits_update(m_state->xxh, data, size); }

uint64_t Checksum::Value() const { return XXH3_64bits_digest(m_state->xxh); }

uint64_t Checksum::Of(const void* data, size_t size) { return XXH3_64bits(data, size); }

// A result written into the held temp file: buffered, checksummed, and refused at once
// when the disk has no room for it. A large one is handed to the disk's writeback while
// it is written, so that the sync before its copy back waits for its last blocks only.
#pragma once

#include "engine/Checksum.h"
#include "engine/TempFileHold.h"

#include <cstdint>

enum class WriteOutcome {
    Written,  // complete on the disk, cut to its length, still held for the copy back
    Untouched, // nothing was taken: the temp file is as it was
    NoRoom,   // the disk had no room for it: nothing was written
    Failed,   // a write or the cut failed part-way
};

class TempWriter {
public:
    // The result goes after those already waiting in the temp file for their copy back.
    explicit TempWriter(HeldTempFile& held) : m_held(held), m_offset(held.batch.End()), m_sent(m_offset) {}
    ~TempWriter() { Finish(); }
    TempWriter(const TempWriter&) = delete;
    TempWriter& operator=(const TempWriter&) = delete;

    // Called before bytes of the file are written: it must fit on the disk (an earlier
    // result is written over in place, so its length counts as room), or the writer fails
    // as a full disk would. Only the first call looks.
    bool TakeFrom(const crt::FileIdentity& source);
    // A failed or short write is remembered: nothing written after it counts.
    bool Write(const void* data, size_t size);
    bool Failed() const { return m_failed; }
    // Writes what is pending and cuts the file to what was written, checking each; the
    // file stays open and locked for the copy back. Later calls give the same outcome.
    WriteOutcome Finish();

    int64_t Written() const { return m_written; }
    // Where the result begins in the temp file.
    int64_t Offset() const { return m_offset; }
    uint64_t ContentChecksum() const { return m_checksum.Value(); }
    HeldTempFile& Held() const { return m_held; }

private:
    bool WritePending();

    HeldTempFile& m_held;
    int64_t m_offset;
    bool m_failed = false;
    bool m_noRoom = false;
    int64_t m_written = 0;
    Checksum m_checksum;
    int64_t m_sent; // where the pending bytes go in the file
    int64_t m_handedOver = 0; // of the result's bytes, given to the disk's writeback
    bool m_finished = false;
    bool m_taken = false; // TakeFrom was called: a result was begun
};

// A result written into the held temp file: buffered, checksummed, and refused at once
// when the disk has no room for it.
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
    explicit TempWriter(HeldTempFile& held) : m_held(held) {}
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
    uint64_t ContentChecksum() const { return m_checksum.Value(); }
    // The whole result is also the held pending block: it can be copied from memory.
    bool WholeInMemory() const { return m_wholeInMemory; }
    HeldTempFile& Held() const { return m_held; }

private:
    bool WritePending();

    HeldTempFile& m_held;
    bool m_failed = false;
    bool m_noRoom = false;
    int64_t m_written = 0;
    Checksum m_checksum;
    int64_t m_sent = 0; // written to the file, before the pending bytes
    bool m_finished = false;
    bool m_wholeInMemory = false;
    bool m_taken = false; // TakeFrom was called: a result was begun
};

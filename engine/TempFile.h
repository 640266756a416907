// The one working file of every transform: "/wintemp.dat" in the Windows directory.
// A transform holds it under an exclusive lock from the moment it opens it until its
// content has been copied back, so that two programs never build results in it at once.
#pragma once

#include "engine/Checksum.h"
#include "engine/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The temp file as it is held open: its descriptor, under the lock, its record and what
// it was when last seen. One transform holds it for its file; a folder walk or a run
// holds it from one file to the next (see TempFileSession).
struct HeldTempFile {
    std::string path;
    int fd = -1;
    int record = -1;
    crt::FileIdentity identity; // its length: on disk now
    // Small results go to the disk in one write. Kept from file to file, so that a walk
    // does not allocate and free a block per file.
    std::vector<uint8_t> pending;
    HeldTempFile() = default;
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;
    ~HeldTempFile();
};

// While one lives on a thread, the transforms of that thread keep the temp file open and
// locked from one file to the next instead of opening, locking and closing it for each:
// on a folder of small files that is a third of what a flip costs. Another program
// waits for the whole walk or run, not just for one file. Sessions nest: the outermost
// one holds the file.
class TempFileSession {
public:
    TempFileSession();
    ~TempFileSession();
    TempFileSession(const TempFileSession&) = delete;
    TempFileSession& operator=(const TempFileSession&) = delete;

private:
    friend class TempFile;
    static TempFileSession* Current();
    // The held file is still the one at its path: looked at now, and the next Open takes
    // this look as its own.
    bool HeldStillInPlace();

    std::unique_ptr<HeldTempFile> m_held;
    bool m_outermost;
    bool m_seenInPlace = false; // by the last lookup, for the next Open
};

class TempFile {
public:
    // The temp path; nullopt when the Windows directory cannot be looked up. While a
    // session holds the temp file, finding it still at its path answers the lookup.
    static std::optional<std::string> LookUpPath();

    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Takes the lock, then the file is written over from its start; false when it
    // cannot be. A copy back that another program left half done is finished first;
    // while it cannot be, the file is not written over.
    bool Open();
    // The file is this temp file itself, which no transform may rewrite.
    bool Holds(const crt::FileIdentity& file) const;
    // Called before bytes of a file are written: the first file must fit on the disk
    // (an earlier result is written over in place, so its length counts as room), or the
    // temp file fails as a full disk would. A later file other than the first is noted.
    bool TakeFrom(const crt::FileIdentity& source);
    // The result was read from one file alone.
    bool HasOneSource() const { return m_source && !m_mixedSources; }
    // A failed or short write is remembered: nothing written after it counts.
    bool Write(const void* data, size_t size);
    // Writes what is pending and cuts the file to what was written, checking each; the
    // file stays open and locked for the copy back.
    bool Finish();

    bool Failed() const { return m_failed; }
    int64_t Written() const { return m_written; }
    uint64_t ContentChecksum() const { return m_checksum.Value(); }
    const std::string& Path() const { return m_path; }

    // A record of the copy back to come, so that a program killed during it can be
    // finished at the next start; false when it cannot be written.
    bool RecordCopyBack(const char* target, DWORD savedAttributes);
    // Replaces the target's content by the temp file's when the target is still the file
    // the result was read from, with the length it had (no transform changes a length, so
    // another one means the file changed). Through opened, when given: a descriptor open
    // for writing on that file, which the copy closes.
    crt::CopyOverResult CopyOver(const char* target, int opened = -1);
    // The copy back is over: nothing is left for a next start to finish.
    void ClearRecord();

private:
    bool WritePending();
    std::unique_ptr<HeldTempFile> OpenHeld() const;

    std::string m_path;
    HeldTempFile* m_held = nullptr; // from Open on: m_own's, or a session's
    std::unique_ptr<HeldTempFile> m_own;
    bool m_failed = false;
    int64_t m_written = 0;
    Checksum m_checksum;
    int64_t m_sent = 0; // written to the file, before the pending bytes
    bool m_finished = false;
    bool m_wholeInMemory = false; // the file's whole content is also the held pending block
    std::optional<crt::FileIdentity> m_source;
    bool m_mixedSources = false;
};

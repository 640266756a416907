// The one working file of every transform: "/wintemp.dat" in the Windows directory, with
// its record beside it. A transform holds it under an exclusive lock from the moment it
// opens it until its content has been copied back, so that two programs never build
// results in it at once; a run or a walk holds it from one file to the next.
#pragma once

#include "engine/Recovery.h"
#include "engine/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The temp file as it is held open: its descriptor, under the lock, its record and what
// it was when last seen.
struct HeldTempFile {
    std::string path;
    int fd = -1;
    int record = -1;
    crt::FileIdentity identity; // its length: on disk now
    crt::FileIdentity recordIdentity;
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
    friend class TempFileHold;
    static TempFileSession* Current();

    std::unique_ptr<HeldTempFile> m_held;
    bool m_outermost;
};

// The Windows directory, flip's state folder; nullopt when there is no folder to trust.
// Without make, a missing folder is not made.
std::optional<std::string> StateFolderPath(bool make = true);
// The temp path in it.
std::optional<std::string> TempFilePath(bool make = true);

enum class TempOpened {
    Ready,
    NoFolder, // the Windows directory cannot be looked up: no temp path at all
    Unusable, // the temp file or its record cannot be made, opened or locked
};

struct TempOpenOutcome {
    TempOpened status = TempOpened::Unusable;
    // A copy back another program left half done, found and finished (or kept aside)
    // before the temp file is used.
    PendingCopyResult pending;
};

// One transform's hold on the temp file: its own, or its session's.
class TempFileHold {
public:
    TempFileHold() = default;
    ~TempFileHold();
    TempFileHold(const TempFileHold&) = delete;
    TempFileHold& operator=(const TempFileHold&) = delete;

    // Takes the lock, waiting for another program's flip; the file is then written over
    // from its start. A session's file still at its path is taken as it is held.
    TempOpenOutcome Open();
    HeldTempFile* Held() const { return m_held; }
    // The held temp file, for openings that must not wait for its lock; null when none.
    const crt::FileIdentity* Identity() const { return m_held ? &m_held->identity : nullptr; }
    // The file is this temp file itself or its record, which no transform may rewrite.
    bool Holds(const crt::FileIdentity& file) const;
    // Lets the file go, the session's too: its record holds a copy that has yet to be
    // finished, so the next flip opens it afresh and finds it.
    void LetGo();

    // At start-up: finishes a copy back that a killed program left, when no other
    // flip holds the temp file (a flip that holds it is alive and finishes its own copy).
    static PendingCopyResult FinishLeftCopy();

private:
    HeldTempFile* m_held = nullptr; // from Open on: m_own's, or a session's
    std::unique_ptr<HeldTempFile> m_own;
};

// The one working file of every transform: "/wintemp.dat" in the Windows directory, with
// its record beside it. A transform holds it under an exclusive lock from the moment it
// opens it until its content has been copied back, so that two programs never build
// results in it at once; a run or a walk holds it from one file to the next.
#pragma once

#include "engine/CopyBatch.h"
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
    // The results waiting in it for their copy back; finished before it is let go.
    CopyBatch batch;
    // Its record names a copy back that failed part-way: the next flip opens the file
    // afresh and finds it.
    bool copyPending = false;
    HeldTempFile() = default;
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;
    ~HeldTempFile();

    // Empties the file and frees its blocks, unless its record names a copy to finish:
    // nothing of the user's data stays in the state folder after a run.
    void EmptyUnlessCopyPending();
};

// While one lives on a thread, the transforms of that thread keep the temp file open and
// locked from one file to the next instead of opening, locking and closing it for each:
// on a folder of small files that is a third of what a flip costs. Another program
// waits for the whole walk or run, not just for one file. Sessions nest: the outermost
// one holds the file. Its copies back wait for their batch, which is finished when the
// outermost session ends, when it is full, and before anything is shown.
class TempFileSession {
public:
    // A flip of one file on its own leaves its result alone in the temp file, as every
    // flip did before there were batches; within a walk or a run the temp file keeps its
    // length from one batch to the next (cutting and growing it again would cost a
    // metadata sync each), and a run empties it when it ends.
    enum class Scope { OneFile, Walk, Run };
    explicit TempFileSession(Scope scope = Scope::OneFile);
    ~TempFileSession();
    TempFileSession(const TempFileSession&) = delete;
    TempFileSession& operator=(const TempFileSession&) = delete;

    bool Outermost() const { return m_outermost; }
    // The temp file is cut to each result: no walk or run holds it.
    static bool CutsToEachResult();
    // Finishes the batch of this thread's session: before a box is shown, so that what
    // the user sees comes in the order of a flip of one file after another.
    static void FinishQueuedCopies();
    // Before the file at path is opened: the batch is finished first when the file
    // cannot join it (full, holding that file already, or no room for one more result).
    static void MakeWayFor(const char* path);
    // After a file: a full batch is finished at once.
    static void FinishIfFull();
    // Files of this thread wait for their batch, holding their locks.
    static bool CopiesQueued();
    // Shows it once the copies queued on this thread are done, or now when none waits.
    static void ShowAfterQueuedCopies(std::function<void(bool deferred)> show);

private:
    friend class TempFileHold;
    static TempFileSession* Current();

    std::unique_ptr<HeldTempFile> m_held;
    bool m_outermost;
    Scope m_scope;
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

    // At start-up: finishes a copy back that a killed program left, when no other
    // flip holds the temp file (a flip that holds it is alive and finishes its own copy).
    static PendingCopyResult FinishLeftCopy();
    // At the program's end: empties a temp file nobody holds and no record names.
    static void EmptyLeftTempFile();

private:
    HeldTempFile* m_held = nullptr; // from Open on: m_own's, or a session's
    std::unique_ptr<HeldTempFile> m_own;
};

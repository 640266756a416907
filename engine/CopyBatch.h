// Copies back waiting for their batch. A sync costs a small file's flip many times over,
// so the results of several files are laid one after another in the temp file, named by
// one record, and copied back together: one round of syncs serves them all. Each file
// stays open and locked, untouched, until its batch is copied back.
#pragma once

#include "engine/Recovery.h"
#include "engine/SourceFile.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RunReporter;
struct HeldTempFile;

enum class CopyBackOutcome {
    Copied,        // the file has its new content, on the disk
    Queued,        // its result waits in the temp file for the rest of its batch
    Changed,       // written, cut, deleted or replaced since its read began: untouched
    NoRecord,      // the record could not be written or synced: untouched
    NoTargetRoom,  // its own filesystem lacks the room to write it over: untouched
    FailedPartWay, // the file may be damaged; the record stays for the next try
};

// A file whose complete result lies in the temp file at record.offset.
struct QueuedCopy {
    SourceFile file;        // open, under its lock, until its copy back is over
    crt::FileIdentity seen; // as it was when its copy was queued
    const RecordedCopy* record = nullptr; // its entry in the batch's record: path, result, attributes
    const char* Path() const { return record->copy.target.c_str(); }
};

// A file of a batch that did not get its new content, and why.
struct NotCopied {
    std::string path;
    CopyBackOutcome outcome;
};

class CopyBatch {
public:
    bool Empty() const { return m_copies.empty(); }
    // Where the next result goes in the temp file.
    int64_t End() const { return m_end; }
    // No more files join it: they would hold too many descriptors or delay too many bytes.
    bool Full() const;
    // The file is one a queued copy holds: opening it again would wait for our own lock.
    bool Holds(const crt::FileIdentity& file) const;
    // unreserved: what its copy back will take from its filesystem that no reservation
    // made sure of.
    void Add(SourceFile file, const crt::FileIdentity& seen, RecordedCopy record, int64_t unreserved,
             RunReporter& reporter);
    // What the queued copies back will take from the filesystem of device unreserved.
    int64_t Promised(uint64_t device) const;
    // What the user is shown once the copies queued so far are done: the lines a run
    // logs after a file come once that file has its new content. False, and nothing is
    // kept, when no copy waits; show(true) when it was kept.
    bool ShowAfterQueued(std::function<void(bool deferred)> show);

    // Copies every queued result back in the order they came, and says what went wrong
    // through the reporter they came with. The results and then their record are on the
    // disk before the first byte is copied back; every file is on the disk before the
    // record is cleared and before the temp file can take new results.
    void Finish(HeldTempFile& held);

private:
    // What did not go as it should, in the order of the files.
    std::vector<NotCopied> CopyAll(int temp, int record);

    struct Shown {
        size_t after; // copies queued before it
        std::function<void(bool deferred)> show;
    };

    // Side by side: the record is written from m_records as it is.
    std::vector<QueuedCopy> m_copies;
    std::vector<RecordedCopy> m_records;
    std::set<std::pair<uint64_t, uint64_t>> m_files; // device and inode of each
    std::map<uint64_t, int64_t> m_promised;          // by device
    std::vector<Shown> m_shown;
    int64_t m_end = 0;
    RunReporter* m_reporter = nullptr;
};

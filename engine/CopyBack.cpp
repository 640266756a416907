#include "engine/CopyBack.h"

#include "engine/TargetRoom.h"

CopyBackOutcome CopyBack(const char* path, SourceFile& file, TempWriter& result, AttributeGuard& attributes,
                         const ResultInverse& inverse, RunReporter& reporter)
{
    // Anything another program did to the file since its read began shows here; what it
    // might do during the copy itself is not seen.
    crt::FileIdentity now;
    if (!crt::fileIdentity(path, &now) || !crt::unchangedSince(file.Identity(), now) || now.length != result.Written())
        return CopyBackOutcome::Changed;
    // Before it joins a batch, so that a file refused here is left exactly as it was,
    // its box comes in file order, and nothing at the next start takes it for a copy to
    // finish. Reserving may change its times: now is taken again. The files before it in
    // its batch are not written yet: the room they will take is not there to count on.
    CopyBatch& batch = result.Held().batch;
    int64_t unreserved = 0;
    if (EnsureRoomForOverwrite(file.Fd(), now, batch.Promised(now.device), unreserved) == TargetRoom::Short)
        return CopyBackOutcome::NoTargetRoom;
    RecoveryRecord record{path, result.Written(), result.ContentChecksum(), attributes.Saved(), now.device, now.inode,
                          now.birth, now.modified, now.changed, inverse};
    batch.Add(std::move(file), now, {std::move(record), result.Offset()}, unreserved, reporter);
    return CopyBackOutcome::Queued;
}

bool CopyBackMayBegin(const QueuedCopy& copy)
{
    // Its attribute word may have been given back since the copy was queued, which
    // changes the change time; its content and identity may not have changed.
    crt::FileIdentity now;
    return crt::fileIdentity(copy.Path(), &now) && crt::sameFile(now, copy.seen) && now.length == copy.seen.length &&
           now.modified == copy.seen.modified;
}

CopyBackOutcome CopyQueuedBack(QueuedCopy& copy, int temp, bool durable)
{
    if (!CopyBackMayBegin(copy)) {
        copy.file.Close();
        return CopyBackOutcome::Changed;
    }
    const char* path = copy.Path();
    const DWORD saved = copy.record->copy.attributes;
    // A read-only file is made writable only now, its record on the disk.
    const bool cleared = saved != INVALID_FILE_ATTRIBUTES && (saved & FILE_ATTRIBUTE_READONLY) &&
                         SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    // A write by anyone but root drops setuid and setgid: the saved word puts them back.
    const bool restore = cleared || crt::writingChangesMode(saved);
    const int opened = copy.file.Writable() ? copy.file.Release() : -1;
    crt::CopyOverResult copied =
        crt::copyOver(temp, copy.record->copy.length, path, copy.seen, opened, copy.record->offset, durable);
    // Back before the file's lock goes with its descriptor, so that a flip waiting for
    // it does not take the cleared word for the file's own.
    if (restore) {
        SetFileAttributesA(path, saved);
        // A file synced on its own has had its content synced, not the mode put back
        // after it; a batch's sync of the filesystem takes both.
        if (durable)
            crt::syncFileAt(path);
    }
    copy.file.Close();
    switch (copied) {
    case crt::CopyOverResult::Copied: return CopyBackOutcome::Copied;
    case crt::CopyOverResult::Untouched: return CopyBackOutcome::Changed;
    case crt::CopyOverResult::Failed: break;
    }
    return CopyBackOutcome::FailedPartWay;
}

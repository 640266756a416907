#include "engine/CopyBack.h"

#include "engine/TargetRoom.h"

CopyBackOutcome CopyBack(const char* path, SourceFile& file, TempWriter& result, AttributeGuard& attributes,
                         const ResultInverse& inverse)
{
    // Anything another program did to the file since its read began shows here; what it
    // might do during the copy itself is not seen.
    crt::FileIdentity now;
    if (!crt::fileIdentity(path, &now) || !crt::unchangedSince(file.Identity(), now) || now.length != result.Written())
        return CopyBackOutcome::Changed;
    // Before the record, so that a file refused here is left exactly as it was and
    // nothing at the next start takes it for a copy to finish.
    if (EnsureRoomForOverwrite(file.Fd(), now) == TargetRoom::Short)
        return CopyBackOutcome::NoTargetRoom;
    HeldTempFile& held = result.Held();
    // Written before the first byte is copied, and before the file is made writable.
    if (!WriteRecord(held.record, {path, result.Written(), result.ContentChecksum(), attributes.Saved(), now.device,
                                   now.inode, now.birth, now.modified, now.changed, inverse}))
        return CopyBackOutcome::NoRecord;
    attributes.Clear();
    attributes.Writing();
    // The copy sets the file's length too: there is no length step after it. A small
    // result goes from memory in one write, rather than through the kernel's pipe.
    const int opened = file.Writable() ? file.Release() : -1;
    crt::CopyOverResult copied = result.WholeInMemory()
                                     ? crt::copyOver(held.pending.data(), result.Written(), path, now, opened)
                                     : crt::copyOver(held.fd, result.Written(), path, now, opened);
    // Back before the file's lock goes with its descriptor, so that a flip waiting for
    // it does not take the cleared word for the file's own.
    attributes.Restore();
    file.Close();
    // A copy that failed part-way keeps its record: the temp file holds the only whole
    // content of that file until the copy is finished.
    switch (copied) {
    case crt::CopyOverResult::Copied:
        ClearRecord(held.record);
        return CopyBackOutcome::Copied;
    case crt::CopyOverResult::Untouched:
        ClearRecord(held.record);
        return CopyBackOutcome::Changed;
    case crt::CopyOverResult::Failed:
        break;
    }
    return CopyBackOutcome::FailedPartWay;
}

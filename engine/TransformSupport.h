// What both transforms share: how one file goes through the temp file, the outcomes
// that way can have, and the messages they share.
#pragma once

#include "engine/AttributeGuard.h"
#include "engine/CopyBack.h"
#include "engine/RunReporter.h"
#include "engine/SourceFile.h"
#include "engine/TempFileHold.h"
#include "engine/TempWriter.h"
#include "engine/platform.h"

#include <optional>

// The file cannot be opened for the work, is no plain file, or changed while it was read.
inline constexpr const char* kFileBusyMessage = "处理%s文件出错,跳过\n请关闭其它打开此文件的程序";
// The temp file cannot be made or written.
inline constexpr const char* kNoTempRoomMessage = "磁盘空间不足或者你没有管理员权限";
// The complete result is in the temp file, but writing it over the file failed part-way;
// the temp file is kept for it until the copy is finished.
inline constexpr const char* kCopyBackFailedMessage =
    "写回%s文件出错,此文件可能已不完整\n完整的结果在%s中,下次翻转或启动时会再试";

// What became of one file, for its transform to say.
enum class FileOutcome {
    Flipped,        // it has its new content
    FileRefused,    // it cannot be opened for the work, or is no plain file, or the temp file
    TooShort,       // rotation: shorter than the rounds (a refused file gets this too)
    CannotRead,     // rotation: it cannot be opened for reading
    TempUnopened,   // the temp file cannot be opened (or there is no folder for it)
    NoRoom,         // the temp file has no room for it, or could not be written
    FileChanged,    // written, cut, deleted or replaced since its read began
    TargetFull,     // its own filesystem lacks the room to write it over
};

void ShowPathMessage(RunReporter& reporter, const char* format, const CString& path);

// Tells the user what finishing another program's copy back came to: a line in the
// message list when the file was completed, a box otherwise.
void ReportPendingCopy(RunReporter& reporter, const PendingCopyResult& result);

// The temp file held for one file, and the file opened under its lock after it.
struct FileAtWork {
    // Without wait, a file another program holds is left unopened (file.WouldWait()).
    FileAtWork(const char* path, AttributeGuard& attributes, RunReporter& reporter, bool wait = true);
    TempFileHold hold;
    TempOpenOutcome temp;
    SourceFile file;
    RunReporter& reporter; // says what became of its copy back, when its batch is done
};

// What became of a file.
struct FlipDone {
    FileOutcome outcome = FileOutcome::Flipped;
};

// Runs steps(work, attributes) with the temp file held and the file open under its lock
// after it (this order for every flip, so that two of them never wait for each other).
// Both are let go, and the file's attributes are back, before a pending copy that was
// found is said; what the steps came to is for the caller to say. A flip of its own has
// its copy back done before it returns; in a run or a walk it waits for its batch.
template <typename Steps> FlipDone FlipThroughTemp(RunReporter& reporter, const CString& path, Steps steps)
{
    FlipDone done;
    PendingCopyResult pending;
    TempFileSession session;
    TempFileSession::MakeWayFor(path);
    {
        AttributeGuard attributes(path);
        std::optional<FileAtWork> work(std::in_place, path, attributes, reporter, !TempFileSession::CopiesQueued());
        if (work->file.WouldWait()) {
            // Another program holds the file, and may wait for one of ours: the files
            // waiting for their batch go first, so that the two never wait for each other.
            pending = std::move(work->temp.pending);
            work.reset();
            TempFileSession::FinishQueuedCopies();
            work.emplace(path, attributes, reporter);
            if (work->temp.pending.outcome == PendingCopy::None)
                work->temp.pending = std::move(pending);
        }
        done.outcome = steps(*work, attributes);
        pending = std::move(work->temp.pending);
    }
    ReportPendingCopy(reporter, pending);
    if (session.Outermost())
        TempFileSession::FinishQueuedCopies();
    else
        TempFileSession::FinishIfFull();
    return done;
}

// What both transforms say alike, after the reading began: a file changed since, a temp
// file that could not take the result.
void ShowLateOutcome(RunReporter& reporter, const CString& path, const FlipDone& done);

// The file's result is complete in the temp file unless changed says otherwise: its copy
// back is queued, or the outcome says why not. What the copy back itself comes to is
// said when its batch is done.
FileOutcome CopyBackIfComplete(const CString& path, FileAtWork& work, TempWriter& result, bool changed,
                               AttributeGuard& attributes, const ResultInverse& inverse);

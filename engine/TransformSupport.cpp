/*
 * Turns what became of one file's pass through the temp file into what the user is told, and maps
 * the temp writer's and copy back's results onto FileOutcome. ReportPendingCopy walks every target
 * of a pending copy found when the temp file was opened. A completed target gets a line in the
 * message list, a failed one gets a box, and the rest get nothing. ShowLateOutcome handles the
 * outcomes that arise once reading began. CopyBackIfComplete first finishes the temp write, then
 * hands the result to CopyBack only when it was written and the file did not change.
 */
#include "engine/TransformSupport.h"

namespace {

// Takes one %s, the target path, and goes to the message list rather than a box.
constexpr const char* kCompletedLine = "上次中断的文件%s已恢复完整";
// This and the two formats below take the target, then the names the temp file and the record were
// kept under.
constexpr const char* kMismatchMessage =
    "上次中断的文件%s无法自动恢复\n临时文件与记录不符,两个文件已改名为%s和%s保存,以后不再使用\n请检查后删除";
constexpr const char* kReplacedMessage =
    "上次中断的文件%s已被移走、改动或换成别的文件,无法自动恢复,它保持原样\n它的完整结果已改名保存在%s中(记录在%s中),以后不再使用\n请检查后删除";
constexpr const char* kStillFailingMessage =
    "上次中断的文件%s仍然无法写回,此文件可能已不完整\n它的完整结果已改名保存在%s中(记录在%s中),以后不再使用";
// The pair could not be given new names: it stays where it is, and blocks the temp file.
constexpr const char* kNotKeptMessage =
    "上次中断的文件%s无法自动恢复\n临时文件%s和记录无法改名保存,两个文件都保持原样\n请检查后删除";

} // namespace

void ShowPathMessage(RunReporter& reporter, const char* format, const CString& path)
{
    CString text;
    text.Format(format, path.c_str());
    reporter.ShowBox(text, MB_OK);
}

void ReportPendingCopy(RunReporter& reporter, const PendingCopyResult& result)
{
    for (const PendingTarget& copy : result.targets) {
        CString text;
        const char* target = copy.target.c_str();
        const char* format = nullptr;
        switch (copy.outcome) {
        case PendingCopy::None:
        case PendingCopy::Done:
            // None and Done leave nothing to say, so the loop moves on without building any text.
            continue;
        case PendingCopy::Completed:
            text.Format(kCompletedLine, target);
            reporter.LogLine(text, FALSE);
            continue;
        case PendingCopy::Mismatch: format = kMismatchMessage; break;
        case PendingCopy::Replaced: format = kReplacedMessage; break;
        case PendingCopy::CopyFailed: format = kStillFailingMessage; break;
        }
        // An empty keptTemp means the pair kept its names, so the not-kept message replaces
        // whichever format was chosen and names the temp path instead.
        if (result.keptTemp.empty())
            text.Format(kNotKeptMessage, target, result.tempPath.c_str());
        else
            text.Format(format, target, result.keptTemp.c_str(), result.keptRecord.c_str());
        reporter.ShowBox(text, MB_OK);
    }
}

void ShowLateOutcome(RunReporter& reporter, const CString& path, const FlipDone& done)
{
    switch (done.outcome) {
    // Both outcomes show the same busy-file box with the path; every other outcome is left for the
    // caller to say.
    case FileOutcome::FileChanged:
    case FileOutcome::TargetFull:
        ShowPathMessage(reporter, kFileBusyMessage, path);
        return;
    case FileOutcome::NoRoom:
        reporter.ShowBox(kNoTempRoomMessage, MB_OK);
        return;
    default:
        return;
    }
}

// hold is declared before temp and file, so it is constructed first. The file is therefore opened
// with hold.Identity() only after hold.Open() has run, which gives the temp-then-file order
// FlipThroughTemp relies on.
FileAtWork::FileAtWork(const char* path, AttributeGuard& attributes, RunReporter& reporter, bool wait)
    : temp(hold.Open()), file(SourceFile::Open(path, attributes, hold.Identity(), wait)), reporter(reporter)
{
}

FileOutcome CopyBackIfComplete(const CString& path, FileAtWork& work, TempWriter& result, bool changed,
                               AttributeGuard& attributes, const ResultInverse& inverse)
{
    // A failed write and a lack of room both become NoRoom; Untouched becomes FileChanged.
    switch (result.Finish()) {
    case WriteOutcome::NoRoom:
    case WriteOutcome::Failed:
        return FileOutcome::NoRoom;
    case WriteOutcome::Untouched:
        return FileOutcome::FileChanged;
    case WriteOutcome::Written:
        break;
    }
    // Even a result written in full is not copied back when the caller saw the file change;
    // FileChanged is returned without calling CopyBack.
    if (changed)
        return FileOutcome::FileChanged;
    // Copied and Queued both count as Flipped, because what a queued copy back comes to is
    // reported when its batch is done.
    switch (CopyBack(path, work.file, result, attributes, inverse, work.reporter)) {
    case CopyBackOutcome::Copied:
    case CopyBackOutcome::Queued:
        return FileOutcome::Flipped;
    case CopyBackOutcome::Changed: return FileOutcome::FileChanged;
    case CopyBackOutcome::NoTargetRoom: return FileOutcome::TargetFull;
    case CopyBackOutcome::NoRecord:
    case CopyBackOutcome::FailedPartWay: break;
    }
    // NoRecord and FailedPartWay fall through to here and get the same outcome as a failed temp
    // write.
    return FileOutcome::NoRoom;
}

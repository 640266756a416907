#include "engine/TransformSupport.h"

int64_t MeasureLength(const char* path)
{
    int fd = _open(path, _O_RDONLY);
    int64_t length = _filelength(fd);
    _close(fd);
    return length;
}

void ShowPathMessage(const char* format, const CString& path)
{
    CString text;
    text.Format(format, path);
    AfxMessageBox(text, MB_OK);
}

bool CopyBackIfComplete(const CString& path, TempFile& temp, bool fileChanged, AttributeGuard& attributes)
{
    if (!temp.Finish()) {
        AfxMessageBox(kNoTempRoomMessage, MB_OK);
        return false;
    }
    if (fileChanged || !temp.HasOneSource()) {
        ShowPathMessage(kFileBusyMessage, path);
        return false;
    }
    if (!temp.RecordCopyBack(path, attributes.Saved())) {
        AfxMessageBox(kNoTempRoomMessage, MB_OK);
        return false;
    }
    attributes.Clear();
    crt::CopyOverResult copied = temp.CopyOver(path);
    attributes.Restore();
    // A copy that failed part-way keeps its record: the temp file holds the only whole
    // content of that file until the copy is finished.
    if (copied != crt::CopyOverResult::Failed)
        temp.ClearRecord();
    switch (copied) {
    case crt::CopyOverResult::Copied:
        return true;
    case crt::CopyOverResult::Untouched:
        // Deleted, replaced or changed since it was read, or not to be written: whatever
        // is at the path now keeps its content.
        ShowPathMessage(kFileBusyMessage, path);
        return false;
    case crt::CopyOverResult::Failed:
        break;
    }
    CString text;
    text.Format(kCopyBackFailedMessage, path, temp.Path());
    AfxMessageBox(text, MB_OK);
    return false;
}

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

bool CopyBackIfComplete(const CString& path, TempFile& temp, bool fileChanged, const AttributeGuard* attributes)
{
    if (!temp.Finish()) {
        AfxMessageBox(kNoTempRoomMessage, MB_OK);
        return false;
    }
    // Deleted or replaced since it was read: whatever is at the path now is not the
    // file the result belongs to.
    if (fileChanged || !temp.IsResultOf(path)) {
        ShowPathMessage(kFileBusyMessage, path);
        return false;
    }
    if (!temp.RecordCopyBack(path, attributes ? attributes->Saved() : INVALID_FILE_ATTRIBUTES)) {
        AfxMessageBox(kNoTempRoomMessage, MB_OK);
        return false;
    }
    if (!temp.CopyOver(path)) {
        CString text;
        text.Format(kCopyBackFailedMessage, path, temp.Path());
        AfxMessageBox(text, MB_OK);
        return false;
    }
    return true;
}

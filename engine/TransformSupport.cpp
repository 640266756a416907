#include "engine/TransformSupport.h"

#include <utility>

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

namespace {

// A descriptor closed on every way out unless it is handed on.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd) : m_fd(fd) {}
    ~OwnedDescriptor() { _close(m_fd); }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

bool CopyBackIfComplete(const CString& path, SourceFile& file, TempFile& temp, bool fileChanged,
                        AttributeGuard& attributes)
{
    // A file opened for writing is written through the same descriptor: no second open.
    OwnedDescriptor opened(std::exchange(file.fd, -1));
    if (!file.writable)
        _close(opened.Release());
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
    crt::CopyOverResult copied = temp.CopyOver(path, opened.Release());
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

// The default mode: every byte moves by the rounds modulo 12 around the 256 byte values.
#include "ui/FlipDlg.h"

#include "engine/AttributeGuard.h"
#include "engine/BlockCopy.h"
#include "engine/RemainingCounter.h"
#include "engine/TransformSupport.h"

namespace {

// Only the low eight bits of b + delta are kept, so a plain byte add does it; the
// compiler turns this loop into vector adds.
void AddToEveryByte(uint8_t* data, size_t size, uint8_t delta)
{
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(data[i] + delta);
}

void ShiftFile(CFlipDlg& dialog, const CString& path, int rounds, int direction)
{
    AttributeGuard attributes(path);

    // Measured from the descriptor it is rewritten through: one open instead of two. The
    // owner's read-only file is read as it is; it is made writable for its copy back only.
    SourceFile file;
    file.fd = crt::openFile(path, _O_RDWR, &file.identity);
    file.writable = file.fd >= 0;
    if (file.fd < 0 && attributes.Clearable()) {
        file.fd = crt::openFile(path, _O_RDONLY, &file.identity);
        if (file.fd < 0) {
            attributes.Clear();
            file.fd = crt::openFile(path, _O_RDWR, &file.identity);
            file.writable = file.fd >= 0;
        }
    }
    if (file.fd >= 0)
        attributes.Seen(file.identity);
    dialog.m_fileLength = file.fd >= 0 ? file.identity.length : MeasureLength(path);
    const int64_t length = dialog.m_fileLength;

    const int shift = rounds % 12; // truncates toward zero: the sign of the rounds
    const uint8_t delta = static_cast<uint8_t>(direction * shift);

    if (file.fd < 0 || !file.identity.regular) {
        _close(file.fd);
        ShowPathMessage(kFileBusyMessage, path);
        return;
    }
    std::optional<std::string> tempPath = TempFile::LookUpPath();
    std::optional<TempFile> temp;
    if (tempPath)
        temp.emplace(*tempPath);
    if (!temp || !temp->Open()) {
        _close(file.fd);
        AfxMessageBox(kNoTempRoomMessage, MB_OK);
        return;
    }
    if (temp->Holds(file.identity)) {
        _close(file.fd);
        ShowPathMessage(kFileBusyMessage, path);
        return;
    }

    RemainingCounter counter(dialog);
    BlockCopyResult copy = CopyBlocks(file, 0, *temp, length, [&](uint8_t* data, size_t size, int64_t offset) {
        AddToEveryByte(data, size, delta);
        counter.CountedDown(length - 1 - offset, length - offset - static_cast<int64_t>(size));
    });
    counter.Finish();
    g_remaining = 0;
    // A file that grew is caught at the copy back, which writes only a file of the
    // measured length.
    bool changed = copy.readFailed || copy.copied != length;

    if (!CopyBackIfComplete(path, file, *temp, changed, attributes))
        return;
    // Only a complete result is copied back, and the copy leaves the file at the temp
    // file's length, which is the measured one: there is no length left to set.
    dialog.m_fileLength = 0;
}

} // namespace

void CFlipDlg::ShiftFileForward(CString path, int rounds) { ShiftFile(*this, path, rounds, +1); }

void CFlipDlg::ShiftFileBackward(CString path, int rounds) { ShiftFile(*this, path, rounds, -1); }

// The default mode: every byte moves by the rounds modulo 12 around the 256 byte values.
#include "ui/FlipDlg.h"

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

FileOutcome ShiftSteps(CFlipDlg& dialog, const CString& path, FileAtWork& work, AttributeGuard& attributes, uint8_t delta)
{
    SourceFile& file = work.file;
    dialog.m_fileLength = file.Identity().length;
    const int64_t length = dialog.m_fileLength;
    // A file the user cannot make writable is refused before a byte of it is read.
    if (!file.IsOpen() || !file.Identity().regular || !file.Rewritable(attributes))
        return FileOutcome::FileRefused;
    if (work.temp.status != TempOpened::Ready)
        return FileOutcome::TempUnopened;
    if (work.hold.Holds(file.Identity()))
        return FileOutcome::FileRefused;

    TempWriter result(*work.hold.Held());
    RemainingCounter counter(dialog);
    BlockCopyResult copy = CopyBlocks(file, 0, result, length, [&](uint8_t* data, size_t size, int64_t offset) {
        AddToEveryByte(data, size, delta);
        counter.CountedDown(length - 1 - offset, length - offset - static_cast<int64_t>(size));
    });
    counter.Finish();
    g_remaining = 0;
    // A file that grew is caught at the copy back, which writes only a file of the
    // measured length.
    bool changed = copy.readFailed || copy.copied != length;
    FileOutcome outcome =
        CopyBackIfComplete(path, work, result, changed, attributes, {0, static_cast<uint8_t>(-delta)});
    // Only a complete result is copied back, and the copy leaves the file at the temp
    // file's length, which is the measured one: there is no length left to set.
    if (outcome == FileOutcome::Flipped)
        dialog.m_fileLength = 0;
    return outcome;
}

void ShiftFile(CFlipDlg& dialog, const CString& path, int rounds, int direction)
{
    const int shift = rounds % 12; // truncates toward zero: the sign of the rounds
    const uint8_t delta = static_cast<uint8_t>(direction * shift);
    FlipDone done = FlipThroughTemp(dialog, path, [&](FileAtWork& work, AttributeGuard& attributes) {
        return ShiftSteps(dialog, path, work, attributes, delta);
    });
    switch (done.outcome) {
    case FileOutcome::FileRefused:
    case FileOutcome::TooShort:
    case FileOutcome::CannotRead:
        ShowPathMessage(dialog, kFileBusyMessage, path);
        return;
    case FileOutcome::TempUnopened:
        dialog.ShowBox(kNoTempRoomMessage, MB_OK);
        return;
    default:
        ShowLateOutcome(dialog, path, done);
        return;
    }
}

} // namespace

void CFlipDlg::ShiftFileForward(CString path, int rounds) { ShiftFile(*this, path, rounds, +1); }

void CFlipDlg::ShiftFileBackward(CString path, int rounds) { ShiftFile(*this, path, rounds, -1); }

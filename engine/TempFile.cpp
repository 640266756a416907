#include "engine/TempFile.h"

#include "engine/Recovery.h"
#include "ui/FlipDlg.h"

#include <algorithm>
#include <utility>

namespace {
constexpr size_t kPendingLimit = size_t(64) << 10;
thread_local TempFileSession* t_session = nullptr;
} // namespace

std::optional<std::string> TempFile::LookUpPath()
{
    // A folder of small files pays for every look: the temp file still in place shows
    // that its folder is there, and spares the Open that follows its own look.
    if (TempFileSession* session = TempFileSession::Current(); session && session->HeldStillInPlace())
        return session->m_held->path;
    char directory[MAX_PATH];
    UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::string(directory, length) + "/wintemp.dat";
}

HeldTempFile::~HeldTempFile()
{
    _close(record);
    _close(fd);
}

TempFileSession::TempFileSession() : m_outermost(t_session == nullptr)
{
    if (m_outermost)
        t_session = this;
}

TempFileSession::~TempFileSession()
{
    if (m_outermost)
        t_session = nullptr;
}

TempFileSession* TempFileSession::Current() { return t_session; }

bool TempFileSession::HeldStillInPlace()
{
    crt::FileIdentity now;
    m_seenInPlace = m_held && crt::fileIdentity(m_held->path.c_str(), &now) && crt::sameFile(now, m_held->identity);
    return m_seenInPlace;
}

TempFile::~TempFile() { Finish(); }

std::unique_ptr<HeldTempFile> TempFile::OpenHeld() const
{
    auto held = std::make_unique<HeldTempFile>();
    held->path = m_path;
    held->fd = crt::openLocked(m_path.c_str(), &held->identity);
    if (held->fd < 0)
        return nullptr;
    // The record stays open for the copies back; one look at its start tells whether
    // another program left a copy half done.
    held->record = crt::openPrivate(RecordPathFor(m_path).c_str());
    char start[32];
    int64_t got = held->record >= 0 ? crt::readAt(held->record, start, sizeof start, 0) : 0;
    if (got > 0 && IsActiveRecordStart({start, static_cast<size_t>(got)})) {
        PendingCopyResult pending = FinishPendingCopy(m_path);
        ReportPendingCopy(pending, m_path, dynamic_cast<CFlipDlg*>(AfxGetApp()->GetMainWnd()));
        // The temp file may be the only complete copy of that file: leave it alone.
        if (pending.outcome != PendingCopy::None && pending.outcome != PendingCopy::Completed)
            return nullptr;
    }
    return held;
}

bool TempFile::Open()
{
    TempFileSession* session = TempFileSession::Current();
    if (session && session->m_held) {
        // Still the file the session locked: nobody else can have written it since.
        bool seen = std::exchange(session->m_seenInPlace, false);
        if (session->m_held->path == m_path && (seen || session->HeldStillInPlace())) {
            m_held = session->m_held.get();
            m_held->pending.clear(); // what a result that failed left
            return true;
        }
        session->m_held.reset();
    }
    std::unique_ptr<HeldTempFile> held = OpenHeld();
    if (!held)
        return false;
    m_held = held.get();
    (session ? session->m_held : m_own) = std::move(held);
    return true;
}

bool TempFile::Holds(const crt::FileIdentity& file) const
{
    return m_held && crt::sameFile(file, m_held->identity);
}

bool TempFile::TakeFrom(const crt::FileIdentity& source)
{
    if (!m_source) {
        m_source = source;
        const int64_t onDisk = m_held ? m_held->identity.length : 0;
        if (m_written == 0 && m_held && source.length > onDisk) {
            uint64_t available = 0;
            std::string folder = m_path.substr(0, m_path.rfind('/'));
            // When the filesystem cannot say, the writes themselves will.
            if (GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) &&
                static_cast<uint64_t>(source.length - onDisk) > available)
                m_failed = true;
        }
    } else if (!crt::sameFile(*m_source, source)) {
        m_mixedSources = true;
    }
    return !m_failed;
}

bool TempFile::Write(const void* data, size_t size)
{
    if (m_failed || !m_held) {
        m_failed = true;
        return false;
    }
    m_checksum.Add(data, size);
    m_written += static_cast<int64_t>(size);
    std::vector<uint8_t>& pending = m_held->pending;
    if (pending.size() + size <= kPendingLimit) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        return true;
    }
    if (!WritePending() || !crt::writeAt(m_held->fd, data, size, m_sent))
        m_failed = true;
    m_sent += static_cast<int64_t>(size);
    return !m_failed;
}

// Written at its place: the descriptor may have served an earlier file of a walk.
bool TempFile::WritePending()
{
    std::vector<uint8_t>& pending = m_held->pending;
    if (!pending.empty() && !crt::writeAt(m_held->fd, pending.data(), pending.size(), m_sent))
        m_failed = true;
    m_sent += static_cast<int64_t>(pending.size());
    // A result that never had to leave the block stays in it for the copy back.
    m_wholeInMemory = !m_failed && m_sent == static_cast<int64_t>(pending.size()) && m_sent == m_written;
    if (!m_wholeInMemory)
        pending.clear();
    return !m_failed;
}

bool TempFile::Finish()
{
    // A failed result is never copied back, so it is not cut either: a file refused
    // for want of room leaves the earlier result as it was. Nor is one never begun.
    if (!m_held || m_failed || !m_source || m_finished)
        return !m_failed;
    m_finished = true;
    int64_t& onDisk = m_held->identity.length;
    if (WritePending() && onDisk > m_written) {
        if (_chsize(m_held->fd, m_written) != 0)
            m_failed = true;
        else
            onDisk = m_written;
    }
    onDisk = std::max(onDisk, m_written);
    return !m_failed;
}

bool TempFile::RecordCopyBack(const char* target, DWORD savedAttributes)
{
    if (!m_source)
        return false;
    std::string record =
        FormatRecord({target, m_written, ContentChecksum(), savedAttributes, m_source->device, m_source->inode,
                      m_source->birth});
    // Written before the first byte is copied.
    return m_held && m_held->record >= 0 && crt::writeAt(m_held->record, record.data(), record.size(), 0);
}

crt::CopyOverResult TempFile::CopyOver(const char* target, int opened)
{
    if (!m_source || !m_held) {
        _close(opened);
        return crt::CopyOverResult::Untouched;
    }
    crt::FileIdentity expected = *m_source;
    expected.length = m_written;
    // The copy sets the target's length too: there is no length step after it. A small
    // result goes from memory in one write, rather than through the kernel's pipe.
    if (m_wholeInMemory)
        return crt::copyOver(m_held->pending.data(), m_written, target, expected, opened);
    return crt::copyOver(m_held->fd, m_written, target, expected, opened);
}

void TempFile::ClearRecord()
{
    std::string_view cleared = ClearedRecordStart();
    if (m_held && m_held->record >= 0)
        crt::writeAt(m_held->record, cleared.data(), cleared.size(), 0);
}

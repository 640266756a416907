#include "engine/TempFile.h"

#include "engine/Recovery.h"
#include "ui/FlipDlg.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kPendingLimit = size_t(64) << 10;
}

std::optional<std::string> TempFile::LookUpPath()
{
    char directory[MAX_PATH];
    UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::string(directory, length) + "/wintemp.dat";
}

TempFile::~TempFile()
{
    Finish();
    _close(m_record);
    _close(m_fd);
}

bool TempFile::Open()
{
    m_fd = crt::openLocked(m_path.c_str(), &m_identity);
    if (m_fd < 0)
        return false;
    m_length = m_identity.length;
    // The record stays open for this file's own copy back; one look at its start tells
    // whether another program left a copy half done.
    m_record = crt::openPrivate(RecordPathFor(m_path).c_str());
    char start[32];
    int64_t got = m_record >= 0 ? crt::readAt(m_record, start, sizeof start, 0) : 0;
    if (got > 0 && IsActiveRecordStart({start, static_cast<size_t>(got)})) {
        PendingCopyResult pending = FinishPendingCopy(m_path);
        ReportPendingCopy(pending, m_path, dynamic_cast<CFlipDlg*>(AfxGetApp()->GetMainWnd()));
        // The temp file may be the only complete copy of that file: leave it alone.
        if (pending.outcome != PendingCopy::None && pending.outcome != PendingCopy::Completed) {
            _close(m_fd);
            m_fd = -1;
            return false;
        }
    }
    return true;
}

bool TempFile::Holds(const crt::FileIdentity& file) const
{
    return m_fd >= 0 && crt::sameFile(file, m_identity);
}

bool TempFile::TakeFrom(const crt::FileIdentity& source)
{
    if (!m_source) {
        m_source = source;
        if (m_written == 0 && m_fd >= 0 && source.length > m_length) {
            uint64_t available = 0;
            std::string folder = m_path.substr(0, m_path.rfind('/'));
            // When the filesystem cannot say, the writes themselves will.
            if (GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) &&
                static_cast<uint64_t>(source.length - m_length) > available)
                m_failed = true;
        }
    } else if (!crt::sameFile(*m_source, source)) {
        m_mixedSources = true;
    }
    return !m_failed;
}

bool TempFile::Write(const void* data, size_t size)
{
    if (m_failed || m_fd < 0) {
        m_failed = true;
        return false;
    }
    m_checksum.Add(data, size);
    m_written += static_cast<int64_t>(size);
    if (m_pending.size() + size <= kPendingLimit) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_pending.insert(m_pending.end(), bytes, bytes + size);
        return true;
    }
    if (!WritePending() || !crt::writeAll(m_fd, data, size))
        m_failed = true;
    return !m_failed;
}

bool TempFile::WritePending()
{
    if (!m_pending.empty() && !crt::writeAll(m_fd, m_pending.data(), m_pending.size()))
        m_failed = true;
    m_pending.clear();
    return !m_failed;
}

bool TempFile::Finish()
{
    // A failed result is never copied back, so it is not cut either: a file refused
    // for want of room leaves the earlier result as it was. Nor is one never begun.
    if (m_fd < 0 || m_failed || !m_source)
        return !m_failed;
    if (WritePending() && m_length > m_written) {
        if (_chsize(m_fd, m_written) != 0)
            m_failed = true;
        else
            m_length = m_written;
    }
    m_length = std::max(m_length, m_written);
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
    return m_record >= 0 && crt::writeAt(m_record, record.data(), record.size(), 0);
}

crt::CopyOverResult TempFile::CopyOver(const char* target)
{
    if (!m_source)
        return crt::CopyOverResult::Untouched;
    crt::FileIdentity expected = *m_source;
    expected.length = m_written;
    // The copy sets the target's length too: there is no length step after it.
    return crt::copyOver(m_fd, m_written, target, expected);
}

void TempFile::ClearRecord()
{
    std::string_view cleared = ClearedRecordStart();
    if (m_record >= 0)
        crt::writeAt(m_record, cleared.data(), cleared.size(), 0);
}

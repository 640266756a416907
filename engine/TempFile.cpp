#include "engine/TempFile.h"

#include "engine/Recovery.h"
#include "ui/FlipDlg.h"

#include <algorithm>
#include <zlib.h>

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
    if (m_record)
        std::fclose(m_record);
    _close(m_lock);
}

bool TempFile::Open()
{
    // The earlier result is written over and the rest cut off when the stream closes.
    m_stream = crt::fopenLocked(m_path.c_str(), false);
    if (!m_stream)
        return false;
    // The lock belongs to the open file, so a second descriptor keeps it held after
    // the stream is closed and while the result is copied back.
    m_lock = _dup(fileno(m_stream));
    if (m_lock < 0) {
        std::fclose(m_stream);
        m_stream = nullptr;
        return false;
    }
    // The record stays open for this file's own copy back; one look at its start tells
    // whether another program left a copy half done.
    std::string recordPath = RecordPathFor(m_path);
    m_record = crt::fopen(recordPath.c_str(), "rb+");
    if (!m_record)
        m_record = crt::fopen(recordPath.c_str(), "wb+");
    char start[32];
    size_t got = m_record ? std::fread(start, 1, sizeof start, m_record) : 0;
    PendingCopyResult pending;
    if (IsActiveRecordStart({start, got})) {
        pending = FinishPendingCopy(m_path);
        ReportPendingCopy(pending, m_path, dynamic_cast<CFlipDlg*>(AfxGetApp()->GetMainWnd()));
    }
    if (pending.outcome == PendingCopy::Mismatch || pending.outcome == PendingCopy::CopyFailed) {
        // The temp file may be the only complete copy of that file: leave it alone.
        std::fclose(m_stream);
        m_stream = nullptr;
        return false;
    }
    return true;
}

bool TempFile::TakeFrom(std::FILE* source)
{
    crt::FileIdentity identity;
    if (!crt::fileIdentity(source, &identity)) {
        m_mixedSources = true;
        return !m_failed;
    }
    if (!m_source) {
        m_source = identity;
        if (m_written == 0 && m_stream) {
            uint64_t available = 0;
            std::string folder = m_path.substr(0, m_path.rfind('/'));
            int64_t needed = _filelength(fileno(source));
            int64_t old = std::max<int64_t>(_filelength(fileno(m_stream)), 0);
            // When the filesystem cannot say, the writes themselves will.
            if (needed > old && GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) &&
                static_cast<uint64_t>(needed - old) > available)
                m_failed = true;
        }
    } else if (m_source->device != identity.device || m_source->inode != identity.inode) {
        m_mixedSources = true;
    }
    return !m_failed;
}

bool TempFile::IsResultOf(const char* target) const
{
    crt::FileIdentity identity;
    return m_source && !m_mixedSources && crt::fileIdentity(target, &identity) && identity.device == m_source->device &&
           identity.inode == m_source->inode;
}

bool TempFile::Write(const void* data, size_t size)
{
    if (!m_failed && m_stream && std::fwrite(data, 1, size, m_stream) == size) {
        m_written += static_cast<int64_t>(size);
        m_crc = static_cast<uint32_t>(crc32_z(m_crc, static_cast<const Bytef*>(data), size));
        return true;
    }
    m_failed = true;
    return false;
}

bool TempFile::Flush()
{
    if (m_stream && (std::fflush(m_stream) != 0 || std::ferror(m_stream)))
        m_failed = true;
    return !m_failed;
}

bool TempFile::SeekToEnd()
{
    return m_stream && fseeko(m_stream, m_written, SEEK_SET) == 0;
}

bool TempFile::Finish()
{
    if (!m_stream)
        return !m_failed;
    // A failed result is never copied back, so it is not cut either: a file refused
    // for want of room leaves the earlier result as it was.
    if (Flush() && _chsize(fileno(m_stream), m_written) != 0)
        m_failed = true;
    if (std::fclose(m_stream) != 0)
        m_failed = true;
    m_stream = nullptr;
    return !m_failed;
}

bool TempFile::RecordCopyBack(const char* target, DWORD savedAttributes)
{
    std::string record = FormatRecord({target, m_written, m_crc, savedAttributes});
    // Flushed, so that it is in the file before the first byte is copied.
    return m_record && fseeko(m_record, 0, SEEK_SET) == 0 &&
           std::fwrite(record.data(), 1, record.size(), m_record) == record.size() && std::fflush(m_record) == 0;
}

bool TempFile::CopyOver(const char* target)
{
    // The copy sets the target's length too, so the record can go as soon as it is done.
    bool copied = CopyFileA(m_path.c_str(), target, FALSE) != FALSE;
    std::string_view cleared = ClearedRecordStart();
    if (m_record && fseeko(m_record, 0, SEEK_SET) == 0)
        std::fwrite(cleared.data(), 1, cleared.size(), m_record);
    if (m_record)
        std::fflush(m_record);
    return copied;
}

bool IsTransformTarget(const crt::FileIdentity& target, const std::optional<std::string>& tempPath)
{
    if (!target.regular)
        return false;
    crt::FileIdentity temp;
    return !(tempPath && crt::fileIdentity(tempPath->c_str(), &temp) && temp.device == target.device &&
             temp.inode == target.inode);
}

bool IsTransformTarget(std::FILE* stream, const std::optional<std::string>& tempPath)
{
    crt::FileIdentity identity;
    return crt::fileIdentity(stream, &identity) && IsTransformTarget(identity, tempPath);
}

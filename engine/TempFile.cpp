#include "engine/TempFile.h"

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
    return true;
}

bool TempFile::Write(const void* data, size_t size)
{
    if (!m_failed && m_stream && std::fwrite(data, 1, size, m_stream) == size) {
        m_written += static_cast<int64_t>(size);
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
    bool flushed = Flush();
    if (_chsize(fileno(m_stream), m_written) != 0 || !flushed)
        m_failed = true;
    if (std::fclose(m_stream) != 0)
        m_failed = true;
    m_stream = nullptr;
    return !m_failed;
}

bool TempFile::CopyOver(const char* target) const
{
    return CopyFileA(m_path.c_str(), target, FALSE) != FALSE;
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

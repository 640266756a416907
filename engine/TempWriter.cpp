#include "engine/TempWriter.h"

#include <algorithm>
#include <string>

namespace {
constexpr size_t kPendingLimit = size_t(64) << 10;
constexpr int64_t kWritebackPiece = int64_t(8) << 20;
} // namespace

bool TempWriter::TakeFrom(const crt::FileIdentity& source)
{
    if (m_taken)
        return !m_failed;
    m_taken = true;
    // Results waiting for their copy back are kept: this one goes after them.
    const int64_t onDisk = m_held.identity.length;
    if (m_offset + source.length > onDisk) {
        uint64_t available = 0;
        std::string folder = m_held.path.substr(0, m_held.path.rfind('/'));
        // When the filesystem cannot say, the writes themselves will.
        if (GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) &&
            static_cast<uint64_t>(m_offset + source.length - onDisk) > available)
            m_failed = m_noRoom = true;
    }
    return !m_failed;
}

bool TempWriter::Write(const void* data, size_t size)
{
    if (m_failed)
        return false;
    m_checksum.Add(data, size);
    m_written += static_cast<int64_t>(size);
    std::vector<uint8_t>& pending = m_held.pending;
    if (pending.size() + size <= kPendingLimit) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        return true;
    }
    if (!WritePending() || !crt::writeAt(m_held.fd, data, size, m_sent))
        m_failed = true;
    m_sent += static_cast<int64_t>(size);
    if (m_sent - m_offset - m_handedOver >= kWritebackPiece) {
        crt::startWriteback(m_held.fd, m_offset + m_handedOver, m_sent - m_offset - m_handedOver);
        m_handedOver = m_sent - m_offset;
    }
    return !m_failed;
}

// Written at its place: the descriptor may have served an earlier file of a walk.
bool TempWriter::WritePending()
{
    std::vector<uint8_t>& pending = m_held.pending;
    if (!pending.empty() && !crt::writeAt(m_held.fd, pending.data(), pending.size(), m_sent))
        m_failed = true;
    m_sent += static_cast<int64_t>(pending.size());
    pending.clear();
    return !m_failed;
}

WriteOutcome TempWriter::Finish()
{
    // A failed result is never copied back, so it is not cut either: a file refused
    // for want of room leaves the earlier result as it was. Nor is one never begun.
    if (m_noRoom)
        return WriteOutcome::NoRoom;
    if (m_failed)
        return WriteOutcome::Failed;
    if (!m_taken)
        return WriteOutcome::Untouched;
    if (m_finished)
        return WriteOutcome::Written;
    m_finished = true;
    int64_t& onDisk = m_held.identity.length;
    const int64_t end = m_offset + m_written;
    if (WritePending() && onDisk > end && TempFileSession::CutsToEachResult()) {
        if (_chsize(m_held.fd, end) != 0)
            m_failed = true;
        else
            onDisk = end;
    }
    onDisk = std::max(onDisk, end);
    return m_failed ? WriteOutcome::Failed : WriteOutcome::Written;
}

#include "engine/CopyBatch.h"

#include "engine/CopyBack.h"
#include "engine/TempFileHold.h"
#include "engine/TransformSupport.h"

#include <algorithm>

namespace {

// Enough small files that a tree pays a sync for a thousand or more of them, few enough
// that their descriptors stay far below the process's limit (a quarter of it); a big
// file is a batch of its own.
constexpr int64_t kMostBytes = int64_t(64) << 20;

size_t mostFiles()
{
    static const size_t most = std::clamp<size_t>(crt::descriptorLimit() / 4, 16, 2048);
    return most;
}

// One descriptor on each filesystem a batch wrote to, for its one sync.
class Filesystems {
public:
    void Add(const QueuedCopy& copy)
    {
        if (std::find(m_devices.begin(), m_devices.end(), copy.seen.device) != m_devices.end())
            return;
        m_devices.push_back(copy.seen.device);
        m_descriptors.emplace_back(_dup(copy.file.Fd()));
    }
    void SyncEach()
    {
        for (const crt::Descriptor& descriptor : m_descriptors)
            m_synced.push_back(crt::syncFilesystem(descriptor.get()));
    }
    bool Synced(uint64_t device) const
    {
        size_t at = static_cast<size_t>(std::find(m_devices.begin(), m_devices.end(), device) - m_devices.begin());
        return at < m_synced.size() && m_synced[at];
    }

private:
    std::vector<uint64_t> m_devices;
    std::vector<crt::Descriptor> m_descriptors;
    std::vector<bool> m_synced;
};

} // namespace

bool CopyBatch::Full() const { return m_copies.size() >= mostFiles() || m_end >= kMostBytes; }

// A queued file is open, so no other file can take its inode number meanwhile.
bool CopyBatch::Holds(const crt::FileIdentity& file) const { return m_files.count({file.device, file.inode}) > 0; }

int64_t CopyBatch::Promised(uint64_t device) const
{
    auto found = m_promised.find(device);
    return found == m_promised.end() ? 0 : found->second;
}

void CopyBatch::Add(SourceFile file, const crt::FileIdentity& seen, RecordedCopy record, int64_t unreserved,
                    RunReporter& reporter)
{
    // Room for a whole batch at once: growing by doubling would hold two copies of it.
    if (m_copies.empty()) {
        m_copies.reserve(mostFiles());
        m_records.reserve(mostFiles());
    }
    m_end = std::max(m_end, record.offset + record.copy.length);
    m_reporter = &reporter;
    m_records.push_back(std::move(record));
    m_copies.push_back({std::move(file), seen, nullptr});
    m_files.insert({seen.device, seen.inode});
    if (unreserved > 0)
        m_promised[seen.device] += unreserved;
}

bool CopyBatch::ShowAfterQueued(std::function<void(bool deferred)> show)
{
    if (m_copies.empty())
        return false;
    m_shown.push_back({m_copies.size(), std::move(show)});
    return true;
}

std::vector<NotCopied> CopyBatch::CopyAll(int temp, int record)
{
    std::vector<QueuedCopy> copies = std::move(m_copies);
    std::vector<RecordedCopy> records = std::move(m_records);
    std::vector<Shown> shown = std::move(m_shown);
    m_copies.clear();
    m_records.clear();
    m_shown.clear();
    m_files.clear();
    m_promised.clear();
    m_end = 0;
    for (size_t i = 0; i < copies.size(); ++i)
        copies[i].record = &records[i];
    // The results first, then the record: a record on the disk means its results are.
    const bool recorded = crt::syncData(temp) && WriteRecord(record, records) && crt::syncData(record);
    // A file of its own is synced by itself; several share a sync of each filesystem.
    const bool alone = copies.size() == 1;
    Filesystems filesystems;
    std::vector<CopyBackOutcome> done;
    done.reserve(copies.size());
    // What was shown between the files comes between their copies, as it would if each
    // had been flipped on its own: the lines of a file once it has its new content.
    auto next = shown.begin();
    auto showUpTo = [&](size_t copied) {
        for (; next != shown.end() && next->after <= copied; ++next)
            next->show(true);
    };
    for (QueuedCopy& copy : copies) {
        showUpTo(done.size());
        if (!alone && recorded)
            filesystems.Add(copy);
        done.push_back(recorded ? CopyQueuedBack(copy, temp, alone) : CopyBackOutcome::NoRecord);
    }
    showUpTo(done.size());
    filesystems.SyncEach();
    std::vector<RecordedCopy> unfinished;
    for (size_t i = 0; i < done.size(); ++i) {
        if (done[i] == CopyBackOutcome::Copied && !alone && !filesystems.Synced(copies[i].seen.device))
            done[i] = CopyBackOutcome::FailedPartWay;
        if (done[i] == CopyBackOutcome::FailedPartWay)
            unfinished.push_back(records[i]);
    }
    // Only the copies still to finish stay named, so that the next try does not take
    // a file left untouched for one changed since.
    if (unfinished.empty())
        ClearRecord(record);
    else if (WriteRecord(record, unfinished))
        crt::syncData(record);
    std::vector<NotCopied> notCopied;
    for (size_t i = 0; i < done.size(); ++i)
        if (done[i] != CopyBackOutcome::Copied)
            notCopied.push_back({std::move(records[i].copy.target), done[i]});
    return notCopied;
}

// Boxes come once the whole batch is on the disk, in the order of its files.
void CopyBatch::Finish(HeldTempFile& held)
{
    if (m_copies.empty())
        return;
    RunReporter& reporter = *m_reporter;
    bool roomSaid = false;
    for (const NotCopied& copy : CopyAll(held.fd, held.record)) {
        CString text;
        switch (copy.outcome) {
        case CopyBackOutcome::Copied:
        case CopyBackOutcome::Queued:
            break;
        case CopyBackOutcome::Changed:
        case CopyBackOutcome::NoTargetRoom:
            ShowPathMessage(reporter, kFileBusyMessage, copy.path.c_str());
            break;
        case CopyBackOutcome::NoRecord:
            // One failed record stands for its whole batch: one box says it.
            if (!roomSaid)
                reporter.ShowBox(kNoTempRoomMessage, MB_OK);
            roomSaid = true;
            break;
        case CopyBackOutcome::FailedPartWay:
            // The temp file holds the only whole content of that file until the copy is
            // finished: the next flip opens it afresh and finds the record.
            text.Format(kCopyBackFailedMessage, copy.path.c_str(), held.path.c_str());
            reporter.ShowBox(text, MB_OK);
            held.copyPending = true;
            break;
        }
    }
}

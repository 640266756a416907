#include "engine/TempFileHold.h"

#include <algorithm>
#include <utility>

namespace {

thread_local TempFileSession* t_session = nullptr;

// The file a session holds is still the one at its path, with no second link: looked at
// for every file, since another program may have taken it away meanwhile.
bool stillInPlace(const HeldTempFile& held)
{
    crt::FileIdentity now;
    return crt::fileIdentity(held.path.c_str(), &now) && crt::sameFile(now, held.identity) && now.names == 1;
}

// Whether the record open at fd names a copy still to finish.
bool recordActive(int fd)
{
    char start[32];
    int64_t got = fd >= 0 ? crt::readAt(fd, start, sizeof start, 0) : 0;
    return got > 0 && IsActiveRecordStart({start, static_cast<size_t>(got)});
}

// The temp file under its lock, and its record. A record of a copy another program left
// half done is finished, or the pair kept aside, first; then nullptr, and the caller
// opens the new files that take their place.
std::unique_ptr<HeldTempFile> openHeld(const std::string& path, bool wait, PendingCopyResult& pending)
{
    auto held = std::make_unique<HeldTempFile>();
    held->path = path;
    held->fd = crt::openLocked(path.c_str(), &held->identity, wait);
    if (held->fd < 0)
        return nullptr;
    // The record stays open for the copies back; one look at its start tells whether
    // another program left a copy half done. Without it no copy is made.
    held->record = crt::openPrivate(RecordPathFor(path).c_str(), &held->recordIdentity);
    if (!recordActive(held->record))
        return held;
    pending = FinishPendingCopy(path, held->fd, held->record);
    if (pending.outcome == PendingCopy::None || pending.outcome == PendingCopy::Completed)
        return held;
    return nullptr;
}

} // namespace

HeldTempFile::~HeldTempFile()
{
    batch.Finish(*this);
    _close(record);
    _close(fd);
}

void HeldTempFile::EmptyUnlessCopyPending()
{
    batch.Finish(*this);
    // The cleared record goes to the disk first: after a power cut an old record beside
    // an emptied temp file would read as a temp file that does not match it.
    if (!recordActive(record) && crt::syncData(record) && _chsize(fd, 0) == 0)
        identity.length = 0;
}

TempFileSession::TempFileSession(Scope scope) : m_outermost(t_session == nullptr), m_scope(scope)
{
    if (m_outermost)
        t_session = this;
}

TempFileSession::~TempFileSession()
{
    if (m_held) {
        m_held->batch.Finish(*m_held);
        if (m_scope == Scope::Run)
            m_held->EmptyUnlessCopyPending();
    }
    if (m_outermost)
        t_session = nullptr;
}

TempFileSession* TempFileSession::Current() { return t_session; }

bool TempFileSession::CutsToEachResult() { return !t_session || t_session->m_scope == Scope::OneFile; }

void TempFileSession::FinishQueuedCopies()
{
    if (TempFileSession* session = Current(); session && session->m_held)
        session->m_held->batch.Finish(*session->m_held);
}

bool TempFileSession::CopiesQueued()
{
    TempFileSession* session = Current();
    return session && session->m_held && !session->m_held->batch.Empty();
}

void TempFileSession::FinishIfFull()
{
    if (TempFileSession* session = Current(); session && session->m_held && session->m_held->batch.Full())
        session->m_held->batch.Finish(*session->m_held);
}

void TempFileSession::ShowAfterQueuedCopies(std::function<void(bool deferred)> show)
{
    TempFileSession* session = Current();
    if (!session || !session->m_held || !session->m_held->batch.ShowAfterQueued(show))
        show(false);
}

void TempFileSession::MakeWayFor(const char* path)
{
    TempFileSession* session = Current();
    if (!session || !session->m_held || session->m_held->batch.Empty())
        return;
    HeldTempFile& held = *session->m_held;
    crt::FileIdentity file;
    bool joins = !held.batch.Full() && (!crt::fileIdentity(path, &file) || !held.batch.Holds(file));
    // A file that fits on the disk alone is not refused for want of room the waiting
    // results take.
    const int64_t beyond = held.batch.End() + std::max<int64_t>(file.length, 0) - held.identity.length;
    if (joins && beyond > 0) {
        uint64_t available = 0;
        std::string folder = held.path.substr(0, held.path.rfind('/'));
        joins = !GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr) ||
                static_cast<uint64_t>(beyond) <= available;
    }
    if (!joins)
        held.batch.Finish(held);
}

std::optional<std::string> StateFolderPath(bool make)
{
    char directory[MAX_PATH];
    UINT length = make ? GetWindowsDirectoryA(directory, MAX_PATH) : crt::findWindowsDirectory(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::string(directory, length);
}

std::optional<std::string> TempFilePath(bool make)
{
    std::optional<std::string> folder = StateFolderPath(make);
    return folder ? std::optional(*folder + "/wintemp.dat") : std::nullopt;
}

TempFileHold::~TempFileHold() = default;

TempOpenOutcome TempFileHold::Open()
{
    TempOpenOutcome outcome;
    TempFileSession* session = TempFileSession::Current();
    if (session && session->m_held) {
        // Still the file the session locked: nobody else can have written it since. A
        // folder of small files pays for every look, so this one also stands for the
        // lookup of the folder.
        if (!session->m_held->copyPending && stillInPlace(*session->m_held)) {
            m_held = session->m_held.get();
            m_held->pending.clear(); // what a result that failed left
            outcome.status = TempOpened::Ready;
            return outcome;
        }
        session->m_held.reset();
    }
    std::optional<std::string> path = TempFilePath();
    if (!path) {
        outcome.status = TempOpened::NoFolder;
        return outcome;
    }
    std::unique_ptr<HeldTempFile> held = openHeld(*path, true, outcome.pending);
    // A pair kept aside leaves the names free: new files take its place.
    if (!held && !outcome.pending.keptTemp.empty()) {
        PendingCopyResult none;
        held = openHeld(*path, true, none);
    }
    if (!held) {
        outcome.status = TempOpened::Unusable;
        return outcome;
    }
    m_held = held.get();
    (session ? session->m_held : m_own) = std::move(held);
    outcome.status = TempOpened::Ready;
    return outcome;
}

bool TempFileHold::Holds(const crt::FileIdentity& file) const
{
    return m_held && (crt::sameFile(file, m_held->identity) || (m_held->record >= 0 && crt::sameFile(file, m_held->recordIdentity)));
}

PendingCopyResult TempFileHold::FinishLeftCopy()
{
    // Looking must not make the state directory: start-up leaves no trace.
    PendingCopyResult result;
    std::optional<std::string> path = TempFilePath(false);
    if (!path || !ReadRecord(RecordPathFor(*path)))
        return result;
    // A flip that holds the temp file is alive and finishes its own copy; waiting for it
    // could mean waiting for its whole run, with no window shown.
    openHeld(*path, false, result);
    return result;
}

void TempFileHold::EmptyLeftTempFile()
{
    std::optional<std::string> path = TempFilePath(false);
    crt::FileIdentity there;
    if (!path || !crt::fileIdentity(path->c_str(), &there) || there.length == 0)
        return;
    crt::Descriptor temp(crt::openLocked(path->c_str(), &there, false));
    if (temp.get() < 0)
        return;
    crt::Descriptor record(crt::openPrivate(RecordPathFor(*path).c_str(), nullptr, false));
    if (!recordActive(record.get()) && (record.get() < 0 || crt::syncData(record.get())))
        _chsize(temp.get(), 0);
}

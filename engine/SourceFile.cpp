/*
 * Opens the transform's file by trying read-write, then read-only, then read-write again after
 * clearing its attributes, and records whether it is writable and whether a held lock stopped it.
 */
#include "engine/SourceFile.h"

#include <cerrno>

SourceFile SourceFile::Open(const char* path, AttributeGuard& attributes, const crt::FileIdentity* own, bool wait)
{
    SourceFile file;
    auto open = [&](int flags) {
        file.m_fd.reset(crt::openFileLocked(path, flags, &file.m_identity, own, wait));
        file.m_writable = file.IsOpen() && flags == _O_RDWR;
        file.m_wouldWait = !file.IsOpen() && errno == EWOULDBLOCK && !wait;
        return file.IsOpen() || file.m_wouldWait;
    };
    // A would-wait result counts as success here, so a file another program holds never gets its
    // attributes cleared.
    if (!open(_O_RDWR) && !open(_O_RDONLY) && attributes.Clearable()) {
        attributes.Clear();
        open(_O_RDWR);
    }
    if (file.IsOpen())
        attributes.Seen(file.m_identity);
    else
        file.m_identity.length = -1;
    return file;
}

bool SourceFile::Rewritable(AttributeGuard& attributes) const
{
    // A read-only descriptor still counts when the user owns the file and may clear its
    // attributes.
    return m_writable || (attributes.Clearable() && crt::ownedByUser(m_identity));
}

int SourceFile::Release()
{
    m_writable = false;
    return m_fd.release();
}

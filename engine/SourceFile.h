// The file a transform works on, open from its first look to the end of its copy back.
#pragma once

#include "engine/AttributeGuard.h"
#include "engine/platform.h"

#include <cstdint>

class SourceFile {
public:
    // Opens it by the one sequence both transforms use: for reading and writing where it
    // can be, so that the copy back needs no open of its own; else for reading, as the
    // owner's read-only file is read as it is; else, when its owner may not even read
    // it, its attributes are cleared first. The file is held under its lock (see
    // crt::openFileLocked) until it is closed, so that a second flip of it, whatever its
    // state folder, waits and then flips this one's result. own: the temp file, which is
    // not waited for.
    // Without wait, a file another program holds is not waited for: WouldWait says so.
    static SourceFile Open(const char* path, AttributeGuard& attributes, const crt::FileIdentity* own, bool wait = true);

    bool IsOpen() const { return m_fd.get() >= 0; }
    bool WouldWait() const { return m_wouldWait; }
    int Fd() const { return m_fd.get(); }
    // As it was seen once its lock was held; the length is -1 when it is not open.
    const crt::FileIdentity& Identity() const { return m_identity; }
    // Open for writing too: the copy back can go through this descriptor.
    bool Writable() const { return m_writable; }
    // Its new content can be written over it: it is open for writing, or the user may
    // make it writable (the owner's read-only file).
    bool Rewritable(AttributeGuard& attributes) const;
    // Hands the descriptor, and with it the lock, to whoever closes it next.
    int Release();
    void Close() { m_fd.reset(); }

    // A file that fits in one block is read whole by its first copy, and its later copies
    // come from that read: on a folder of small files every read counts. The bytes it
    // gave; -1 before it.
    int64_t wholeRead = -1;

private:
    crt::Descriptor m_fd;
    crt::FileIdentity m_identity;
    bool m_writable = false;
    bool m_wouldWait = false;
};

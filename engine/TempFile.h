// The one working file of every transform: "/wintemp.dat" in the Windows directory.
// A transform holds it under an exclusive lock from the moment it empties it until its
// content has been copied back, so that two programs never build results in it at once.
#pragma once

#include "engine/platform.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

class TempFile {
public:
    // The temp path; nullopt when the Windows directory cannot be looked up.
    static std::optional<std::string> LookUpPath();

    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates or empties the file once the lock is held; false when it cannot. A copy
    // back that another program left half done is finished first; while it cannot be,
    // the file is not written over.
    bool Open();
    // Called before bytes of a file are written: the first file must fit on the disk
    // (an earlier result is written over in place, so its length counts as room), or the
    // temp file fails as a full disk would. A later file other than the first is noted.
    bool TakeFrom(std::FILE* source);
    // The result was read from this path's file alone, and it is still there.
    bool IsResultOf(const char* target) const;
    // A failed or short write is remembered: nothing written after it counts.
    bool Write(const void* data, size_t size);
    bool Flush();
    // Goes on after the bytes written so far.
    bool SeekToEnd();
    // Flushes the stream, cuts the file to what was written and closes it, checking
    // each; the lock stays until destruction.
    bool Finish();

    bool Failed() const { return m_failed; }
    int64_t Written() const { return m_written; }
    uint32_t Checksum() const { return m_crc; } // zlib's crc32 of what was written
    const std::string& Path() const { return m_path; }

    // A record of the copy back to come, so that a program killed during it can be
    // finished at the next start; false when it cannot be written.
    bool RecordCopyBack(const char* target, DWORD savedAttributes);
    // Replaces the target's content by the temp file's, then drops the record; false
    // when the copy failed.
    bool CopyOver(const char* target);

private:
    std::string m_path;
    std::FILE* m_stream = nullptr;
    int m_lock = -1;
    std::FILE* m_record = nullptr; // open from Open on, to look at, write and clear
    bool m_failed = false;
    int64_t m_written = 0;
    uint32_t m_crc = 0;
    std::optional<crt::FileIdentity> m_source;
    bool m_mixedSources = false;
};

// A transform rewrites regular files only, and never the temp file itself.
bool IsTransformTarget(const crt::FileIdentity& target, const std::optional<std::string>& tempPath);
bool IsTransformTarget(std::FILE* stream, const std::optional<std::string>& tempPath);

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

    // Creates or empties the file once the lock is held; false when it cannot.
    bool Open();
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
    const std::string& Path() const { return m_path; }

    // Replaces the target's content by the temp file's; false when that failed.
    bool CopyOver(const char* target) const;

private:
    std::string m_path;
    std::FILE* m_stream = nullptr;
    int m_lock = -1;
    bool m_failed = false;
    int64_t m_written = 0;
};

// A transform rewrites regular files only, and never the temp file itself.
bool IsTransformTarget(const crt::FileIdentity& target, const std::optional<std::string>& tempPath);
bool IsTransformTarget(std::FILE* stream, const std::optional<std::string>& tempPath);

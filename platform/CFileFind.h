#pragma once

#include "platform/CString.h"
#include "platform/win32.h"

// Enumerates one folder entry by entry, "." and ".." included. The pattern is a folder
// path followed by "*.*", which matches every entry.
class CFileFind {
public:
    CFileFind() = default;
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    BOOL FindFile(const char* pattern = nullptr, DWORD flags = 0);
    // Makes the next entry current; 0 when that entry is the last.
    BOOL FindNextFile();
    CString GetFileName() const;
    void Close();

private:
    void* m_dir = nullptr;
    std::string m_current;
    std::string m_next;
    bool m_hasNext = false;
    bool readAhead();
};

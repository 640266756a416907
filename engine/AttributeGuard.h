// A file's attribute word, saved and cleared to FILE_ATTRIBUTE_NORMAL so that a
// read-only or hidden file can be rewritten, and written back on every way out. A word
// that clearing would not change is left alone both ways: on a folder of small files two
// looks at each file cost as much as a tenth of its flip.
#pragma once

#include "engine/platform.h"

#include <string>

class AttributeGuard {
public:
    explicit AttributeGuard(const char* path);
    ~AttributeGuard() { Restore(); }
    AttributeGuard(const AttributeGuard&) = delete;
    AttributeGuard& operator=(const AttributeGuard&) = delete;

    // Writes the saved word back; later calls do nothing. The fatal endings call it
    // themselves, since nothing unwinds past the program's exit.
    void Restore();
    DWORD Saved() const { return m_saved; }

private:
    std::string m_path;
    DWORD m_saved;
    bool m_cleared;
    bool m_restored = false;
};

// A file's attribute word, saved, cleared to FILE_ATTRIBUTE_NORMAL where the file could
// not be rewritten otherwise, and written back on every way out. A word that clearing
// would not change is left alone both ways: on a folder of small files two looks at each
// file cost as much as a tenth of its flip. A read-only file is cleared only for its copy
// back, once the recovery record that holds its word is written, so that a program
// killed at any moment leaves no file with a mode it did not have.
#pragma once

#include "engine/platform.h"

#include <optional>
#include <string>

class AttributeGuard {
public:
    explicit AttributeGuard(const char* path) : m_path(path) {}
    ~AttributeGuard() { Restore(); }
    AttributeGuard(const AttributeGuard&) = delete;
    AttributeGuard& operator=(const AttributeGuard&) = delete;

    // The file as it was opened for the work: the word comes from that look instead of
    // one of its own. Without it the word is looked up when first needed, before
    // anything changes it.
    void Seen(const crt::FileIdentity& opened);
    // Clearing the word would let the file's owner read and write it.
    bool Clearable();
    // Sets FILE_ATTRIBUTE_NORMAL where that changes anything; later calls do nothing.
    void Clear();
    // Writes the saved word back if it was cleared; later calls do nothing.
    void Restore();
    DWORD Saved();

private:
    void Save(DWORD word);

    std::string m_path;
    std::optional<DWORD> m_saved;
    bool m_clearable = false;
    bool m_cleared = false;
};

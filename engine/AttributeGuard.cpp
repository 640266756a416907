/*
 * Saves a file's attribute word once, taken from the open's look via Seen or looked up on first
 * need, clears a read-only word to normal at most once, and puts it back on Restore or
 * destruction.
 */
#include "engine/AttributeGuard.h"

void AttributeGuard::Save(DWORD word)
{
    m_saved = word;
    // A failed lookup is never clearable.
    m_clearable = word != INVALID_FILE_ATTRIBUTES && (word & FILE_ATTRIBUTE_READONLY);
}

void AttributeGuard::Seen(const crt::FileIdentity& opened)
{
    // A word already saved is kept.
    if (!m_saved)
        Save(crt::attributeWord(m_path.c_str(), opened));
}

DWORD AttributeGuard::Saved()
{
    if (!m_saved)
        Save(GetFileAttributesA(m_path.c_str()));
    return *m_saved;
}

bool AttributeGuard::Clearable()
{
    Saved();
    return m_clearable;
}

void AttributeGuard::Clear()
{
    if (!Clearable() || m_cleared)
        return;
    m_cleared = true;
    SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

void AttributeGuard::Restore()
{
    if (!m_cleared)
        return;
    m_cleared = false;
    m_clearable = false;
    // Resets both flags so a later Clear does nothing.
    SetFileAttributesA(m_path.c_str(), *m_saved);
}

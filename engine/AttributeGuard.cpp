#include "engine/AttributeGuard.h"

AttributeGuard::AttributeGuard(const char* path)
    : m_path(path), m_saved(GetFileAttributesA(path)),
      m_clearable(m_saved != INVALID_FILE_ATTRIBUTES && (m_saved & FILE_ATTRIBUTE_READONLY))
{
}

void AttributeGuard::Clear()
{
    if (!m_clearable || m_cleared)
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
    SetFileAttributesA(m_path.c_str(), m_saved);
}

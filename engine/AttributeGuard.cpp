#include "engine/AttributeGuard.h"

AttributeGuard::AttributeGuard(const char* path)
    : m_path(path), m_saved(GetFileAttributesA(path)),
      m_cleared(m_saved != INVALID_FILE_ATTRIBUTES && (m_saved & FILE_ATTRIBUTE_READONLY))
{
    if (m_cleared)
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
}

void AttributeGuard::Restore()
{
    if (m_restored)
        return;
    m_restored = true;
    if (m_cleared)
        SetFileAttributesA(m_path.c_str(), m_saved);
}

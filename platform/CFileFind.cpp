/*
 * Lists a folder with opendir and readdir, always reading one entry ahead. This lets FindNextFile
 * report whether the entry it makes current is the last. FindFile stops before the first entry,
 * and the first FindNextFile makes it current.
 */
#include "platform/CFileFind.h"

#include "platform/Seams.h"

#include <dirent.h>

CFileFind::~CFileFind() { Close(); }

// The pattern is the folder followed by "*.*"; every entry of that folder matches.
BOOL CFileFind::FindFile(const char* pattern, DWORD)
{
    Close();
    std::string folder = pattern ? pattern : "*.*";
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    if (platform::seams().listingFolder)
        platform::seams().listingFolder(folder);
    m_dir = opendir(folder.c_str());
    if (!m_dir)
        return FALSE;
    // A folder with no entries counts as not found and is closed at once.
    if (!readAhead()) {
        Close();
        return FALSE;
    }
    return TRUE;
}

bool CFileFind::readAhead()
{
    dirent* entry = readdir(static_cast<DIR*>(m_dir));
    m_hasNext = entry != nullptr;
    if (entry)
        m_next = entry->d_name;
    return m_hasNext;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_dir || !m_hasNext)
        return FALSE;
    m_current = m_next;
    return readAhead() ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const { return CString(m_current); }

void CFileFind::Close()
{
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
    m_hasNext = false;
}

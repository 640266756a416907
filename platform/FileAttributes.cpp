// The attribute word of a file: READONLY when the owner may not both read and write it,
// DIRECTORY for folders, HIDDEN for dot-names, NORMAL otherwise, and the exact permission
// bits in the bits the layer reserves, so that writing a saved word back restores the
// mode. Setting NORMAL grants the owner read and write, so a word without READONLY is
// one that NORMAL leaves as it is.
#include "platform/crt.h"
#include "platform/win32.h"

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr DWORD kModeShift = 16;
constexpr DWORD kModeFlag = 0x10000000u; // the word carries exact permission bits
constexpr DWORD kModeMask = 07777;

bool isDotName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

DWORD wordOf(const char* path, mode_t mode)
{
    DWORD word = 0;
    if ((mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        word |= FILE_ATTRIBUTE_READONLY;
    if (S_ISDIR(mode))
        word |= FILE_ATTRIBUTE_DIRECTORY;
    if (isDotName(path))
        word |= FILE_ATTRIBUTE_HIDDEN;
    if (word == 0)
        word = FILE_ATTRIBUTE_NORMAL;
    return word | kModeFlag | ((mode & kModeMask) << kModeShift);
}

} // namespace

DWORD GetFileAttributesA(LPCSTR path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return wordOf(path, st.st_mode);
}

uint32_t crt::attributeWord(const char* path, const FileIdentity& seen) { return wordOf(path, seen.mode); }

bool crt::writingChangesMode(uint32_t word)
{
    return word != INVALID_FILE_ATTRIBUTES && (word & kModeFlag) && (((word >> kModeShift) & (S_ISUID | S_ISGID)) != 0);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD word)
{
    struct stat st;
    if (!path || word == INVALID_FILE_ATTRIBUTES || stat(path, &st) != 0)
        return FALSE;
    mode_t mode = st.st_mode & kModeMask;
    if (word & kModeFlag)
        mode = (word >> kModeShift) & kModeMask;
    else if (word & FILE_ATTRIBUTE_READONLY)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IRUSR | S_IWUSR;
    if (mode == (st.st_mode & kModeMask))
        return TRUE;
    return chmod(path, mode) == 0 ? TRUE : FALSE;
}

// The folder browser of the shell: SHBrowseForFolderA hands back an item list that
// SHGetPathFromIDListA turns into the folder's path.
#pragma once

#include "platform/win32.h"

#include <cstddef>

typedef struct ITEMIDLIST__* LPITEMIDLIST;
typedef const ITEMIDLIST__* LPCITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

#define BIF_RETURNONLYFSDIRS 0x1u
#define BIF_DONTGOBELOWDOMAIN 0x2u

struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName; // receives the folder's bare name; MAX_PATH bytes
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

// Null when the browser is cancelled. The list is released with CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Copies the folder's path with its terminating zero into path, which holds size bytes
// (MAX_PATH unless said otherwise). A path that does not fit is never cut, since a cut
// path can name another folder: path is then emptied and the result is FALSE.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path, size_t size = MAX_PATH);
void CoTaskMemFree(void* memory);
// The item list of a path, as the browser would hand it back for that folder.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path);

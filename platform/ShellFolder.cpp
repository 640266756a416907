/*
 * Emulates the shell's folder browser on top of the chooseFolder seam. An item list is a heap
 * object holding the chosen path. SHBrowseForFolderA or ILCreateFromPathA makes one,
 * SHGetPathFromIDListA copies the path back out, and CoTaskMemFree deletes it.
 */
#include "platform/ShellFolder.h"

#include "platform/Seams.h"
#include "platform/WindowRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

// The item list is the chosen path itself.
struct ITEMIDLIST__ {
    std::string path;
};

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info)
{
    if (!info)
        return nullptr;
    platform::FolderRequest request{info->lpszTitle ? info->lpszTitle : "", info->hwndOwner};
    auto& seam = platform::seams().chooseFolder;
    auto chosen = platform::onUiThread([&] { return seam ? seam(request) : std::nullopt; });
    if (!chosen || chosen->empty())
        return nullptr;
    if (info->pszDisplayName) {
        size_t slash = chosen->find_last_of('/');
        // The bare name is what follows the last slash, e.g. "/home/a/docs" gives "docs"; a path
        // with no slash, or one ending in a slash, is copied whole, and the copy is cut to
        // MAX_PATH - 1 bytes.
        std::string name = slash == std::string::npos || slash + 1 == chosen->size() ? *chosen : chosen->substr(slash + 1);
        name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return new ITEMIDLIST__{*chosen};
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path, size_t size)
{
    if (!path || size == 0)
        return FALSE;
    if (!list || list->path.size() >= size) {
        path[0] = '\0';
        return FALSE;
    }
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return TRUE;
}

void CoTaskMemFree(void* memory) { delete static_cast<ITEMIDLIST__*>(memory); }

LPITEMIDLIST ILCreateFromPathA(LPCSTR path) { return path && *path ? new ITEMIDLIST__{path} : nullptr; }

/*
 * Drops are heap-held lists of paths: makeDrop creates one, DragQueryFileA reads it, and
 * DragFinish deletes it. The paths handed to setCommandLine are kept as given. Each
 * CommandLineDrop call turns them into a fresh drop, skipping empty arguments and making relative
 * ones full against the current folder.
 */
#include "platform/DroppedFiles.h"

#include "platform/WindowRecord.h"

#include <cstring>
#include <filesystem>

struct HDROP__ {
    std::vector<std::string> paths;
};

namespace {
std::vector<std::string> g_givenPaths;

// Relative to the current folder, as a chooser would have named it; "." steps go.
std::string fullPath(std::string path)
{
    // path is never empty here, because CommandLineDrop drops empty arguments before calling.
    if (path.front() == '/')
        return path;
    while (path.starts_with("./"))
        path.erase(0, 2);
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error)
        return path;
    // In folder /work, "./docs/a.txt" gives /work/docs/a.txt and "." gives /work. If the folder
    // cannot be read, the path stays relative.
    return path == "." ? folder : folder + (folder.ends_with('/') ? "" : "/") + path;
}
} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    // The style change is made inside onUiThread; the lambda captures hwnd and accept by
    // reference.
    platform::onUiThread([&] {
        if (platform::WindowRecord* r = platform::record(hwnd))
            r->exStyle = accept ? r->exStyle | WS_EX_ACCEPTFILES : r->exStyle & ~WS_EX_ACCEPTFILES;
    });
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    const std::string& path = drop->paths[index];
    // size must exceed the length to leave room for the zero, so a 5-character path needs size 6.
    if (file && path.size() >= size) {
        if (size > 0)
            file[0] = '\0';
        return 0;
    }
    if (file)
        std::memcpy(file, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) { delete drop; }

HDROP CommandLineDrop()
{
    std::vector<std::string> paths;
    for (const std::string& argument : g_givenPaths)
        if (!argument.empty())
            paths.push_back(fullPath(argument));
    return paths.empty() ? nullptr : platform::makeDrop(std::move(paths));
}

namespace platform {

HDROP makeDrop(std::vector<std::string> paths) { return new HDROP__{std::move(paths)}; }

void setCommandLine(std::vector<std::string> paths) { g_givenPaths = std::move(paths); }

} // namespace platform

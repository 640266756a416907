// Everything that reaches a person or another program passes through here. The
// backend fills in the real implementations; tests replace them to answer and record.
#pragma once

#include "platform/win32.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type = MB_OK; // with its icon filled in
    HWND owner = nullptr;
};

struct OpenFileRequest {
    std::string title;
    bool multiple = false;
    HWND owner = nullptr;
};

struct FolderRequest {
    std::string title;
    HWND owner = nullptr;
};

struct Seams {
    std::function<int(const MessageBoxRequest&)> messageBox;
    // The chosen paths, in order; nullopt when the dialog is cancelled or fails.
    std::function<std::optional<std::vector<std::string>>(const OpenFileRequest&)> openFiles;
    std::function<std::optional<std::string>(const FolderRequest&)> chooseFolder;
    // Starts a program from an argument vector without a shell and returns at once:
    // false when it cannot be started. Otherwise ended, if given, is called when the
    // program ends, on some other thread, with whether it succeeded (exit status 0).
    std::function<bool(const std::vector<std::string>& argv, std::function<void(bool succeeded)> ended)> launch;
    std::function<void(UINT type)> beep;
    // The local time the date and time stamps read; empty for the real clock.
    std::function<std::time_t()> clock;
    // Tests only: called on the finding thread just before a folder's entries are
    // listed, to change what is there at that moment.
    std::function<void(const std::string& folder)> listingFolder;
};

Seams& seams();

} // namespace platform

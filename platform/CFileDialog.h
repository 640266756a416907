// The open-file dialog. The chosen names stay with the object instead of being packed
// into a caller's buffer, so a selection of any size comes back whole.
#pragma once

#include "platform/CString.h"
#include "platform/win32.h"

#include <string>
#include <vector>

class CWnd;

#define OFN_READONLY 0x1u
#define OFN_OVERWRITEPROMPT 0x2u
#define OFN_HIDEREADONLY 0x4u
#define OFN_NOCHANGEDIR 0x8u
#define OFN_ALLOWMULTISELECT 0x200u
#define OFN_PATHMUSTEXIST 0x800u
#define OFN_FILEMUSTEXIST 0x1000u
#define OFN_EXPLORER 0x80000u

struct OPENFILENAMEA {
    HWND hwndOwner = nullptr;
    LPCSTR lpstrFilter = nullptr;
    // When set, receives the first chosen path as far as nMaxFile allows; the complete
    // selection is read with GetStartPosition and GetNextPathName.
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    LPCSTR lpstrDefExt = nullptr;
};

typedef struct POSITION__* POSITION;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK with at least one path chosen, IDCANCEL when cancelled or failed.
    INT_PTR DoModal();
    POSITION GetStartPosition() const;
    // The path at the position, which then moves on; null after the last path.
    CString GetNextPathName(POSITION& position) const;

    OPENFILENAMEA m_ofn;

private:
    CWnd* m_parent;
    std::vector<std::string> m_paths;
};

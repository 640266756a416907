/*
 * Gets the user's choice of files through the openFiles seam, run on the user-interface thread,
 * and keeps every chosen path in m_paths. DoModal also copies the first path into the caller's
 * lpstrFile when one is given. GetStartPosition and GetNextPathName walk m_paths by a one-based
 * index carried in the POSITION.
 */
#include "platform/CFileDialog.h"

#include "platform/CWinApp.h"
#include "platform/Seams.h"
#include "platform/WindowRecord.h"

#include <algorithm>
#include <cstring>

CFileDialog::CFileDialog(BOOL, LPCSTR defaultExtension, LPCSTR, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_parent(parent)
{
    // Every dialog of this kind is in the Explorer style.
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrFilter = filter;
    m_ofn.lpstrDefExt = defaultExtension;
}

INT_PTR CFileDialog::DoModal()
{
    platform::OpenFileRequest request;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    CWnd* owner = m_parent ? m_parent : (AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
    request.owner = m_ofn.hwndOwner ? m_ofn.hwndOwner : owner ? owner->m_hWnd : nullptr;

    auto& seam = platform::seams().openFiles;
    // An unset seam counts as a cancel, as does an empty list.
    auto chosen = platform::onUiThread([&] { return seam ? seam(request) : std::nullopt; });
    m_paths.clear();
    if (!chosen || chosen->empty())
        return IDCANCEL;
    m_paths = std::move(*chosen);
    // A single-choice dialog keeps only the first path, even when the seam returned more.
    if (!request.multiple)
        m_paths.resize(1);
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // Leaves room for the terminator: a 10-byte path with nMaxFile 8 copies 7 bytes.
        size_t n = std::min<size_t>(m_paths.front().size(), m_ofn.nMaxFile - 1);
        std::memcpy(m_ofn.lpstrFile, m_paths.front().data(), n);
        m_ofn.lpstrFile[n] = '\0';
    }
    return IDOK;
}

// A position is the index of the next path, counted from 1 so that null ends the walk.
POSITION CFileDialog::GetStartPosition() const
{
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t{1});
}

CString CFileDialog::GetNextPathName(POSITION& position) const
{
    size_t index = reinterpret_cast<uintptr_t>(position);
    if (index == 0 || index > m_paths.size()) {
        position = nullptr;
        return CString();
    }
    // Example with three paths: position 3 returns m_paths[2] and sets the position to null.
    position = index < m_paths.size() ? reinterpret_cast<POSITION>(uintptr_t{index + 1}) : nullptr;
    return CString(m_paths[index - 1]);
}

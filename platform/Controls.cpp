/*
 * Wraps button and list-box messages sent to m_hWnd, casting results to int; GetText reads an
 * entry's length and text together.
 */
#include "platform/Controls.h"

#include "platform/WindowRecord.h"

#include <vector>

int CButton::GetCheck() const { return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int check) { ::SendMessageA(m_hWnd, BM_SETCHECK, check, 0); }

int CListBox::GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }

void CListBox::GetText(int index, CString& text) const
{
    text = platform::onUiThread([&] {
        // Length and text are read in one user-interface-thread visit, so the entry cannot change
        // between them; LB_ERR means no such index.
        LRESULT length = ::SendMessageA(m_hWnd, LB_GETTEXTLEN, index, 0);
        if (length == LB_ERR)
            return std::string();
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        ::SendMessageA(m_hWnd, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
        // The buffer has room for the terminator, and the string takes exactly length characters.
        return std::string(buffer.data(), static_cast<size_t>(length));
    });
}

int CListBox::AddString(const char* text)
{
    // Returns the index the list box gave the new entry, or its error value.
    return static_cast<int>(::SendMessageA(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CListBox::InsertString(int index, const char* text)
{
    return static_cast<int>(::SendMessageA(m_hWnd, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
}

void CListBox::ResetContent() { ::SendMessageA(m_hWnd, LB_RESETCONTENT, 0, 0); }

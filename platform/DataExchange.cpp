/*
 * Moves values between dialog controls and variables: with m_bSaveAndValidate set controls are
 * read into variables, otherwise variables are written into controls. Each control is found by id
 * under the dialog m_pDlgWnd.
 */
#include "platform/DataExchange.h"

#include "platform/CWnd.h"
#include "platform/WindowRecord.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Binds the object to its control the first time; later exchanges leave it alone.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    // A control that cannot be bound ends the program after a message on standard error.
    if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) {
        std::fprintf(stderr, "flip: control %d cannot be bound\n", id);
        std::abort();
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    // The value may be read by another thread at the same time (a run's worker).
    std::atomic_ref<int> shared(value);
    if (dx->m_bSaveAndValidate) {
        shared.store(static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0)));
    } else {
        // Values outside 0 to 2 are reset to 0 before sending: a stored 5 becomes 0 and shows
        // unchecked.
        if (shared.load() < 0 || shared.load() > 2)
            shared.store(0);
        ::SendMessageA(control, BM_SETCHECK, shared.load(), 0);
    }
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!dx->m_bSaveAndValidate) {
        ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
        return;
    }
    value = platform::onUiThread([&] {
        LRESULT selected = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
        // No selection gives the empty value.
        if (selected == LB_ERR)
            return std::string();
        LRESULT length = ::SendMessageA(control, LB_GETTEXTLEN, selected, 0);
        std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1);
        ::SendMessageA(control, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(buffer.data()));
        // The text ends at the first terminator in the buffer.
        return std::string(buffer.data());
    });
}

/*
 * Builds a dialog window and its controls from a DialogTemplate and runs the dialog modally or
 * modeless on the user-interface thread. build converts dialog units to pixels with the backend's
 * font metrics, centres the dialog on its owner, creates it hidden, routes its procedure through
 * AfxWndProc and gives each control the dialog's font. DoModal and Create both send WM_INITDIALOG,
 * which WindowProc turns into OnInitDialog. EndDialog stores the result, then ends the backend's
 * modal loop or hides a modeless dialog. DoModal afterwards destroys the window and the font that
 * build made.
 */
#include "platform/CDialog.h"

#include "platform/CWinApp.h"
#include "platform/DialogTemplate.h"
#include "platform/PaintDevice.h"
#include "platform/WindowRecord.h"

#include <cstring>

using namespace platform;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

namespace {

// Radio buttons and check boxes are button-class windows told apart by their style; an unknown
// kind falls back to Static.
WindowClass classOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: return WindowClass::Button;
    case ControlKind::Edit: return WindowClass::Edit;
    case ControlKind::ListBox: return WindowClass::ListBox;
    case ControlKind::Static: return WindowClass::Static;
    }
    return WindowClass::Static;
}

HFONT dialogFont(const DialogTemplate& t)
{
    LOGFONTA description{};
    // Rounds to the nearest pixel: 8 points gives -(768+36)/72 = -11. The negative height asks for
    // the character height rather than the cell height.
    description.lfHeight = -(t.pointSize * 96 + 36) / 72; // points at 96 dots per inch
    description.lfWeight = FW_NORMAL;
    // Copies at most LF_FACESIZE-1 bytes, and the zero-initialised struct keeps the name
    // terminated.
    std::strncpy(description.lfFaceName, t.fontFace, LF_FACESIZE - 1);
    return CreateFontIndirectA(&description);
}

// Places a dialog of this client size centred on its owner, or on the screen.
RECT centred(HWND owner, int width, int height)
{
    RECT area{};
    if (!owner || !::GetWindowRect(owner, &area))
        area = currentBackend() ? currentBackend()->screenRect() : RECT{0, 0, 1024, 768};
    // Example: in a 1024-wide area, a 200-wide dialog starts at (1024-200)/2 = 412. A dialog wider
    // than the area gets a negative offset.
    int left = area.left + (area.right - area.left - width) / 2;
    int top = area.top + (area.bottom - area.top - height) / 2;
    return {left, top, left + width, top + height};
}

} // namespace

HWND CDialog::build()
{
    const DialogTemplate* t = findDialogTemplate(static_cast<int>(m_templateId));
    if (!t)
        return nullptr;
    HWND owner = m_parent ? m_parent->m_hWnd : nullptr;
    // A dialog without a parent is owned by the main window, unless this dialog is the main window
    // itself.
    if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd != this && AfxGetApp()->m_pMainWnd)
        owner = AfxGetApp()->m_pMainWnd->m_hWnd;

    HFONT font = dialogFont(*t);
    FontMetrics metrics = currentBackend() ? currentBackend()->fontMetrics(t->fontFace, t->pointSize) : FontMetrics{};
    // A dialog unit is a quarter of the average character width across and an eighth of the height
    // down, rounded to nearest. With the default 8x16 metrics, 100 units give (800+2)/4 = 200
    // pixels across and (1600+4)/8 = 200 down.
    auto toX = [&](int units) { return (units * metrics.averageCharWidth + 2) / 4; };
    auto toY = [&](int units) { return (units * metrics.height + 4) / 8; };

    RECT rect = centred(owner, toX(t->cx), toY(t->cy));
    HWND dialog = createWindow(WindowClass::Dialog, nullptr, static_cast<int>(m_templateId), t->caption,
                               t->style & ~WS_VISIBLE, t->exStyle, rect, owner);
    bind(dialog);
    m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongA(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    ::SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (int i = 0; i < t->controlCount; ++i) {
        const ControlTemplate& c = t->controls[i];
        // Each edge is converted on its own, so controls that touch in dialog units also touch in
        // pixels.
        RECT place{toX(c.x), toY(c.y), toX(c.x + c.cx), toY(c.y + c.cy)};
        HWND control = createWindow(classOf(c.kind), dialog, c.id, c.text, c.style, c.exStyle, place);
        setStaticImage(control, c.imageResource);
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return dialog;
}

namespace {
void focusFirstTabStop(HWND dialog)
{
    WindowRecord* d = record(dialog);
    // Children are tried in creation order, which is template order. If no child is visible,
    // enabled and a tab stop, focus is left alone.
    for (WindowRecord* child : d->children)
        if ((child->style & WS_TABSTOP) && child->visible && child->enabled) {
            ::SetFocus(handle(child));
            return;
        }
}

void destroyWithFont(HWND dialog)
{
    // The font is asked for before the window is destroyed, because only the window knows which
    // font build gave it.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0));
    ::DestroyWindow(dialog);
    DeleteObject(font);
}
} // namespace

INT_PTR CDialog::DoModal()
{
    return onUiThread([&]() -> INT_PTR {
        HWND dialog = build();
        if (!dialog)
            return -1;
        m_modal = true;
        m_result = 0;
        // A nonzero return from OnInitDialog asks for the first tab stop to get focus; zero leaves
        // focus as the handler set it.
        if (::SendMessageA(dialog, WM_INITDIALOG, 0, 0))
            focusFirstTabStop(dialog);
        WindowRecord* r = record(dialog);
        ::ShowWindow(dialog, SW_SHOW);
        // Blocks in a nested loop until EndDialog calls endModalLoop for this record; m_result
        // then holds the value EndDialog stored.
        currentBackend()->runModalLoop(r);
        m_modal = false;
        destroyWithFont(dialog);
        return m_result;
    });
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    // Unlike DoModal, nothing is destroyed here and m_modal stays false, so EndDialog only hides
    // this dialog.
    return onUiThread([&]() -> BOOL {
        m_templateId = templateId;
        m_parent = parent;
        HWND dialog = build();
        if (!dialog)
            return FALSE;
        if (::SendMessageA(dialog, WM_INITDIALOG, 0, 0))
            focusFirstTabStop(dialog);
        ::ShowWindow(dialog, SW_SHOW);
        return TRUE;
    });
}

void CDialog::EndDialog(int result)
{
    onUiThread([&] {
        m_result = result;
        WindowRecord* r = record(m_hWnd);
        if (!r)
            return;
        if (m_modal)
            currentBackend()->endModalLoop(r);
        else
            ::ShowWindow(m_hWnd, SW_HIDE);
    });
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Controls' values are saved into the members before the dialog ends; OnCancel skips this, so
    // a cancel leaves the members as they were.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

/*
 * Subclasses a static control so that it draws and acts as a link. Attach puts the label's pointer
 * in the control's user data and swaps in LinkLabelProc, which finds the label again on each
 * message, paints with an underlined copy of the parent's font, follows hover through mouse
 * capture and opens the target when the button is released. Detach, called directly or on
 * WM_DESTROY, undoes these steps and frees the font.
 */
#include "ui/LinkLabel.h"

#include <cstring>

namespace {
// COLORREF keeps red in its low byte and blue in its third byte, so 0x0000FF is pure red and
// 0xFF0000 is pure blue.
constexpr COLORREF kHoverColour = 0x0000FF; // red
constexpr COLORREF kLinkColour = 0xFF0000;  // blue
} // namespace

CLinkLabel::CLinkLabel() : m_hovering(0), m_hwndStatic(nullptr), m_hFont(nullptr), m_label{}, m_url{}, m_oldWndProc(nullptr) {}

CLinkLabel::~CLinkLabel() {}

BOOL CLinkLabel::Attach(HWND hwndStatic)
{
    // A second Attach is refused while a control is held; Detach first to move the label to
    // another control.
    if (!hwndStatic || m_hwndStatic)
        return FALSE;
    // Without SS_NOTIFY a static lets the mouse fall through to its parent.
    LONG_PTR style = GetWindowLongA(hwndStatic, GWL_STYLE);
    SetWindowLongA(hwndStatic, GWL_STYLE, style | SS_NOTIFY);
    // The user data is set before the procedure is swapped, so LinkLabelProc can find the label
    // from its first call.
    SetWindowLongA(hwndStatic, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The returned previous procedure handles every message not taken here, and Detach puts it
    // back.
    m_oldWndProc = reinterpret_cast<WNDPROC>(SetWindowLongA(hwndStatic, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&LinkLabelProc)));
    auto parentFont = reinterpret_cast<HFONT>(SendMessageA(GetParent(hwndStatic), WM_GETFONT, 0, 0));
    m_hwndStatic = hwndStatic;

    // A parent without a font of its own leaves the description empty: the system's
    // default font, underlined.
    LOGFONTA description;
    std::memset(&description, 0, sizeof description);
    if (parentFont)
        GetObjectA(parentFont, sizeof description, &description);
    // The underline is set whether or not the parent's font could be copied.
    description.lfUnderline = 1;
    m_hFont = CreateFontIndirectA(&description);
    return TRUE;
}

BOOL CLinkLabel::SetLink(const char* text, const char* url, BOOL redraw)
{
    // Each length must leave room for the terminator: a 32-character text is refused, since
    // m_label holds 31 plus the null. On refusal nothing changes.
    if (!text || !url || std::strlen(text) >= sizeof m_label || std::strlen(url) >= sizeof m_url)
        return FALSE;
    std::strcpy(m_label, text);
    std::strcpy(m_url, url);
    if (redraw && m_hwndStatic) {
        HWND parent = GetParent(m_hwndStatic);
        RECT area;
        GetWindowRect(m_hwndStatic, &area);
        POINT topLeft{area.left, area.top};
        POINT bottomRight{area.right, area.bottom};
        ScreenToClient(parent, &topLeft);
        ScreenToClient(parent, &bottomRight);
        RECT inParent{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        // The control's screen rectangle is turned into parent client coordinates and erased, so
        // that old text does not show through the transparent background.
        InvalidateRect(parent, &inParent, TRUE);
    }
    return TRUE;
}

HWND CLinkLabel::Detach()
{
    if (!m_hwndStatic)
        return nullptr;
    HWND hwnd = m_hwndStatic;
    HFONT font = m_hFont;
    m_hwndStatic = nullptr;
    m_hFont = nullptr;
    // With the user data zeroed, any later call of LinkLabelProc falls through to DefWindowProcA.
    SetWindowLongA(hwnd, GWL_USERDATA, 0);
    SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    if (font)
        DeleteObject(font);
    // A capture taken for the hover would otherwise keep every mouse message of the
    // dialog on a plain static that never lets it go.
    if (m_hovering && GetCapture() == hwnd)
        ReleaseCapture();
    m_hovering = 0;
    m_oldWndProc = nullptr;
    m_label[0] = 0;
    m_url[0] = 0;
    return hwnd;
}

LRESULT CLinkLabel::LinkLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* label = reinterpret_cast<CLinkLabel*>(GetWindowLongA(hwnd, GWL_USERDATA));
    if (!label || !label->m_hwndStatic)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY: {
        // Kept because Detach clears m_oldWndProc, and the old procedure must still see
        // WM_DESTROY.
        WNDPROC previous = label->m_oldWndProc;
        label->Detach();
        return CallWindowProcA(previous, hwnd, message, wParam, lParam);
    }
    case WM_PAINT:
        label->Paint();
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return 1;
    case WM_MOUSEMOVE:
        label->TrackHover();
        return 0;
    case WM_LBUTTONDOWN:
        // Pressing does nothing; only the release opens the target.
        return 0;
    case WM_LBUTTONUP:
        label->OpenTarget();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the next move over the control starts hover again.
        label->m_hovering = 0;
        return 0;
    default:
        return CallWindowProcA(label->m_oldWndProc, hwnd, message, wParam, lParam);
    }
}

// The first move over the control takes the capture, so that every later move comes
// here until the pointer leaves the window rectangle, right and bottom edges included.
void CLinkLabel::TrackHover()
{
    if (!m_hovering) {
        SetCapture(m_hwndStatic);
        m_hovering = 1;
        InvalidateRect(m_hwndStatic, nullptr, FALSE);
        return;
    }
    POINT pointer;
    GetCursorPos(&pointer);
    RECT area;
    GetWindowRect(m_hwndStatic, &area);
    if (area.left <= pointer.x && pointer.x <= area.right && area.top <= pointer.y && pointer.y <= area.bottom)
        return;
    m_hovering = 0;
    ReleaseCapture();
    InvalidateRect(m_hwndStatic, nullptr, FALSE);
}

void CLinkLabel::Paint()
{
    // A control text longer than 31 characters is cut to fit.
    char ownText[32];
    const char* text = m_label;
    if (!m_label[0]) {
        GetWindowTextA(m_hwndStatic, ownText, sizeof ownText);
        text = ownText;
    }
    RECT client;
    GetClientRect(m_hwndStatic, &client);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwndStatic, &ps);
    SelectObject(dc, m_hFont);
    SetTextColor(dc, m_hovering ? kHoverColour : kLinkColour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &client, DT_SINGLELINE | DT_VCENTER);
    EndPaint(m_hwndStatic, &ps);
}

void CLinkLabel::OpenTarget()
{
    char ownText[32];
    const char* target = m_url;
    if (!m_url[0]) {
        GetWindowTextA(m_hwndStatic, ownText, sizeof ownText);
        target = ownText;
    }
    // The shell opens the target with its default handler; a failure is not reported.
    ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

/*
 * Binds framework objects to window handles through two maps reached on the user-interface thread:
 * permanents for objects the program attaches or subclasses, temporaries for objects made on
 * demand for handles reached by lookup and owned by that map. Subclassing puts AfxWndProc in front
 * of the window's procedure; it finds the bound object and walks its message maps, derived before
 * base, falling back to the saved procedure or DefWindowProcA. A hook registered during static
 * initialization drops both kinds of binding when a window goes without the framework seeing
 * WM_NCDESTROY.
 */
#include "platform/CWnd.h"

#include "platform/DataExchange.h"
#include "platform/WindowRecord.h"

#include <map>
#include <memory>
#include <unordered_map>

using namespace platform;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The entry with message 0 ends OnWndMsg's scan, and the null base ends the chain of maps.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig::Void, {nullptr}}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

void CCmdTarget::BeginWaitCursor()
{
    if (Backend* b = currentBackend())
        onUiThread([&] { b->setBusyCursor(true); });
}

void CCmdTarget::EndWaitCursor()
{
    if (Backend* b = currentBackend())
        onUiThread([&] { b->setBusyCursor(false); });
}

namespace {
// The objects bound to windows. Like the windows, they are reached on the
// user-interface thread only. The map outlives every object: one of static duration
// may let go of its window at exit.
std::unordered_map<HWND, CWnd*>& permanents()
{
    static auto* objects = new std::unordered_map<HWND, CWnd*>;
    return *objects;
}

// Objects for windows the program reaches by handle only; each goes with its window.
std::map<HWND, std::unique_ptr<CWnd>>& temporaries()
{
    static std::map<HWND, std::unique_ptr<CWnd>> objects;
    return objects;
}

void forgetTemporary(HWND hwnd)
{
    auto it = temporaries().find(hwnd);
    if (it != temporaries().end()) {
        // Clearing m_hWnd first keeps the object's destructor from calling unbind as the map
        // erases it.
        it->second->m_hWnd = nullptr;
        temporaries().erase(it);
    }
}

// An object still bound to a window that goes never saw WM_NCDESTROY: it lets go now.
void windowDestroyed(HWND hwnd)
{
    if (auto it = permanents().find(hwnd); it != permanents().end())
        it->second->ReleaseDestroyedWindow();
    forgetTemporary(hwnd);
}

// The comma expression registers the hook during static initialization; the flag itself is never
// read.
const bool g_destroyHookSet = (setWindowDestroyedHook(&windowDestroyed), true);
} // namespace

CWnd* AfxTemporaryWnd(HWND hwnd)
{
    return onUiThread([&]() -> CWnd* {
        // A handle with no window record gives null rather than an object.
        if (!record(hwnd))
            return nullptr;
        // A permanent object takes precedence, so callers get the same object the window procedure
        // uses.
        if (CWnd* permanent = CWnd::FromHandlePermanent(hwnd))
            return permanent;
        // operator[] makes an empty slot on first use; the object is made once and returned again
        // for later lookups of the same handle.
        auto& slot = temporaries()[hwnd];
        if (!slot) {
            slot = std::make_unique<CWnd>();
            slot->m_hWnd = hwnd;
        }
        return slot.get();
    });
}

CWnd::~CWnd()
{
    if (m_hWnd)
        onUiThread([&] { unbind(); });
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    return onUiThread([&]() -> CWnd* {
        auto it = permanents().find(hwnd);
        return it != permanents().end() ? it->second : nullptr;
    });
}

void CWnd::bind(HWND hwnd)
{
    m_hWnd = hwnd;
    // A later bind of the same handle replaces the entry.
    permanents()[hwnd] = this;
}

void CWnd::unbind()
{
    // Erases only this object's own entry, so an object whose handle was since bound by another
    // leaves that binding alone.
    if (auto it = permanents().find(m_hWnd); it != permanents().end() && it->second == this)
        permanents().erase(it);
    m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hwnd)
{
    return onUiThread([&]() -> BOOL {
        // Fails when this object is already bound, the handle has no record, or another object
        // holds it; a temporary for the handle is then dropped so only the permanent object
        // remains.
        if (m_hWnd || !record(hwnd) || permanents().count(hwnd))
            return FALSE;
        forgetTemporary(hwnd);
        bind(hwnd);
        return TRUE;
    });
}

HWND CWnd::Detach()
{
    return onUiThread([&] {
        HWND hwnd = m_hWnd;
        unbind();
        return hwnd;
    });
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    return onUiThread([&]() -> BOOL {
        if (!Attach(hwnd))
            return FALSE;
        // SetWindowLongA returns the previous procedure, kept for Default; Attach runs first so
        // AfxWndProc finds the object once it is installed.
        m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
        return TRUE;
    });
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// Gives the window back its procedure, unless something was installed in front of
// the framework's since; then that procedure chain is left as it is.
HWND CWnd::UnsubclassWindow()
{
    return onUiThread([&] {
        HWND hwnd = m_hWnd;
        if (m_pfnSuper && ::GetWindowLongA(hwnd, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
            ::SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        // Clears m_pfnSuper and unbinds, so later messages reach AfxWndProc's no-object path.
        ReleaseDestroyedWindow();
        return hwnd;
    });
}

void CWnd::ReleaseDestroyedWindow()
{
    onUiThread([&] {
        m_pfnSuper = nullptr;
        unbind();
    });
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // The whole exchange is one visit to the user-interface thread, however many
    // controls it touches.
    onUiThread([&] {
        CDataExchange dx(this, saveAndValidate);
        DoDataExchange(&dx);
    });
    // Always TRUE; no validation failure is reported.
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CWnd* CWnd::GetDlgItem(int id) const { return AfxTemporaryWnd(::GetDlgItem(m_hWnd, id)); }
void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
int CWnd::GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }

void CWnd::GetWindowText(CString& text) const
{
    text = withRecord(m_hWnd, std::string(), [&](WindowRecord* r) {
        // Sized from the record's text plus one for the terminator; a negative count from
        // GetWindowTextA gives the empty text.
        std::string buffer(r->text.size() + 1, '\0');
        int n = ::GetWindowTextA(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
        buffer.resize(n > 0 ? n : 0);
        return buffer;
    });
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::SendMessageA(m_hWnd, message, wParam, lParam); }
CWnd* CWnd::GetParent() const { return AfxTemporaryWnd(::GetParent(m_hWnd)); }
void CWnd::SetFocus() { ::SetFocus(m_hWnd); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An object created rather than subclassed has no saved procedure, so unhandled messages go to
    // DefWindowProcA.
    return ::CallWindowProcA(m_pfnSuper ? m_pfnSuper : &::DefWindowProcA, m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The first matching entry wins, so a derived map's handler hides a base map's handler for the
    // same message.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message; ++e) {
            if (e->message != message)
                continue;
            // Both parts of wParam must match: 0x000103E9 reaches only an entry with id 1001 and
            // code 1.
            if (message == WM_COMMAND && (e->id != LOWORD(wParam) || e->code != HIWORD(wParam)))
                continue;
            switch (e->signature) {
            case AfxSig::Void:
                (this->*e->handler.pfn)();
                *result = 0;
                break;
            case AfxSig::Lwl:
                *result = (this->*e->handler.pfnLwl)(wParam, lParam);
                break;
            case AfxSig::Hcursor:
                *result = reinterpret_cast<LRESULT>((this->*e->handler.pfnHcursor)());
                break;
            }
            // A matched entry ends the search even when its signature matches no case, leaving
            // result as it was.
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    return Default(message, wParam, lParam);
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    if (message != WM_NCDESTROY)
        return wnd->WindowProc(message, wParam, lParam);
    // The window is going: the object lets go of it, once.
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wnd->UnsubclassWindow();
    return result;
}

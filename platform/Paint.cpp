// Painting: device contexts over the canvas a view lends while it paints. Painting
// belongs to the user-interface thread, like the views.
#include "platform/PaintDevice.h"

#include "platform/GdiObject.h"
#include "platform/WindowRecord.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// The object behind an HDC. BeginPaint creates it, the Set and Select functions change its drawing
// state, the drawing functions read that state, and EndPaint deletes it.
struct DeviceContext {
    HWND hwnd = nullptr;
    Canvas* canvas = nullptr; // nullptr: the drawing goes nowhere
    HGDIOBJ font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

// Every context handed out and not yet ended. An HDC is used only while its pointer is in this
// set, so an ended or foreign handle is looked up rather than dereferenced.
std::unordered_set<DeviceContext*>& liveContexts()
{
    static std::unordered_set<DeviceContext*> contexts;
    return contexts;
}

std::unordered_map<HWND, Canvas*>& lentCanvases()
{
    static std::unordered_map<HWND, Canvas*> canvases;
    return canvases;
}

DeviceContext* context(HDC dc)
{
    auto* c = reinterpret_cast<DeviceContext*>(dc);
    return liveContexts().count(c) ? c : nullptr;
}

} // namespace

PaintScope::PaintScope(HWND hwnd, Canvas* canvas) : m_hwnd(hwnd)
{
    // operator[] inserts a null entry for a window that had none, so the previous lender is
    // nullptr then. Scopes nest: the destructor puts back whatever this scope displaced.
    Canvas*& slot = lentCanvases()[hwnd];
    m_previous = slot;
    slot = canvas;
}

PaintScope::~PaintScope()
{
    if (m_previous)
        lentCanvases()[m_hwnd] = m_previous;
    else
        lentCanvases().erase(m_hwnd);
}

void drawBitmap(HDC dc, int x, int y, int imageResource)
{
    DeviceContext* c = context(dc);
    const ImageResource* image = findImageResource(imageResource);
    // Icons are drawn by DrawIcon instead; here they, unknown resources and contexts without a
    // canvas draw nothing.
    if (!c || !c->canvas || !image || isIcon(*image))
        return;
    ImageSize size = imageSize(*image);
    c->canvas->drawImage(*image, x, y, size.width, size.height);
}

} // namespace platform

using namespace platform;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!record(hwnd) || !paint)
        return nullptr;
    auto* c = new DeviceContext;
    c->hwnd = hwnd;
    auto lent = lentCanvases().find(hwnd);
    c->canvas = lent == lentCanvases().end() ? nullptr : lent->second;
    liveContexts().insert(c);
    paint->hdc = reinterpret_cast<HDC>(c);
    paint->fErase = FALSE;
    GetClientRect(hwnd, &paint->rcPaint);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    DeviceContext* c = paint ? context(paint->hdc) : nullptr;
    if (!c)
        return FALSE;
    // Leaving the set before deletion makes a second EndPaint with the same handle fail the lookup
    // and return FALSE.
    liveContexts().erase(c);
    delete c;
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* c = context(dc);
    // A null object is accepted and deselects; a non-null one must be a known GDI object, else
    // nothing changes and nullptr comes back.
    if (!c || (object && !gdiObject(object)))
        return nullptr;
    HGDIOBJ previous = c->font;
    c->font = object;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DeviceContext* c = context(dc);
    if (!c)
        return 0;
    COLORREF previous = c->textColour;
    c->textColour = colour;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DeviceContext* c = context(dc);
    if (!c)
        return 0;
    COLORREF previous = c->background;
    c->background = colour;
    return previous;
}

int SetBkMode(HDC dc, int mode)
{
    DeviceContext* c = context(dc);
    if (!c || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = c->bkMode;
    c->bkMode = mode;
    return previous;
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    DeviceContext* c = context(dc);
    if (!c || !text || !rect)
        return 0;
    // A negative length means zero-terminated; otherwise the copy stops at length bytes or an
    // earlier zero, e.g. length 10 over "abc" gives "abc".
    std::string s(text, length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length)));
    if (!c->canvas)
        return 0;
    TextStyle style{reinterpret_cast<HFONT>(c->font), c->textColour, c->bkMode == OPAQUE, c->background};
    return c->canvas->drawText(s, *rect, format, style);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    DeviceContext* c = context(dc);
    const ImageResource* image = iconResource(icon);
    if (!c || !image)
        return FALSE;
    // Without a canvas the icon is not drawn, but the call still reports success for a valid
    // context and icon.
    if (c->canvas)
        c->canvas->drawImage(*image, x, y, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    return TRUE;
}

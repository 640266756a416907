// The surface a window's view lends the layer while it paints, and the layer's own
// image helpers. The drawing functions draw on the surface lent to their window.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/win32.h"

#include <string>

namespace platform {

struct TextStyle {
    HFONT font; // nullptr for the system's default font
    COLORREF colour;
    bool opaque; // fill behind the text with the background colour
    COLORREF background;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // Returns the height of the text drawn, in pixels.
    virtual int drawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style) = 0;
    virtual void drawImage(const ImageResource& image, int x, int y, int width, int height) = 0;
};

// Lends a canvas to one window for as long as it lives: a BeginPaint on that window
// meanwhile draws on it.
class PaintScope {
public:
    PaintScope(HWND hwnd, Canvas* canvas);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    HWND m_hwnd;
    Canvas* m_previous;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

bool isIcon(const ImageResource& image);
// A bitmap's size, or the size of an icon's first image.
ImageSize imageSize(const ImageResource& image);
const ImageResource* iconResource(HICON icon); // nullptr unless a program icon
int systemCursorId(HCURSOR cursor);            // 0 unless one of the system cursors

// Draws a bitmap resource at its own size.
void drawBitmap(HDC dc, int x, int y, int imageResource);

// Gives a static control its image; an icon or bitmap static takes the image's size.
void setStaticImage(HWND control, int imageResource);

} // namespace platform

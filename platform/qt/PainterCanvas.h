// The layer's drawing functions over a QPainter, and the program's images as the
// toolkit shows them.
#pragma once

#include "platform/PaintDevice.h"

#include <QIcon>
#include <QImage>

class QPainter;

namespace platform::qt {

class PainterCanvas final : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}

    int drawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style) override;
    void drawImage(const ImageResource& image, int x, int y, int width, int height) override;

private:
    QPainter& m_painter;
};

// The image of that size: an icon's image of that size, else its first one scaled; a
// bitmap as it is, scaled when asked for another size.
QImage decodeImage(const ImageResource& image, int width, int height);
// Every image of a program icon, for a window's title bar and task bar.
QIcon windowIcon(HICON icon);

} // namespace platform::qt

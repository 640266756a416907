/*
 * Draws the layer's text and images through a QPainter the way the window system's text and bitmap
 * calls would. drawText turns DT_* format flags into toolkit alignment, measures and optionally
 * fills the text's area, then draws from a box that lineBox moves so the first baseline falls
 * where the system font's would. Bitmaps and icons are decoded by the toolkit's image readers and
 * cached by resource and size.
 */
#include "platform/qt/PainterCanvas.h"

#include "platform/qt/Fonts.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <map>
#include <tuple>

namespace platform::qt {

namespace {

QColor colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

int alignmentFor(UINT format)
{
    // DT_CENTER wins over DT_RIGHT; with neither the text is left-aligned, as DT_LEFT has no bit
    // of its own.
    int flags = format & DT_CENTER ? Qt::AlignHCenter : format & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= format & DT_VCENTER ? Qt::AlignVCenter : format & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

std::vector<QImage> iconImages(const ImageResource& image)
{
    // The bytes are wrapped, not copied, so the resource's data must outlive the reader; reading
    // stops at the first image it cannot seek to and skips any that fail to decode.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), static_cast<qsizetype>(image.size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    std::vector<QImage> images;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage decoded = reader.read();
        if (!decoded.isNull())
            images.push_back(decoded);
    }
    return images;
}

// Where the toolkit must lay the text out from the top so that its first line sits in
// the box as a line of the system font would: placed by its ideograph cell, with an
// underline kept inside the box. Glyphs may reach past the box; only the window's own
// edges cut them.
QRect lineBox(const QRect& box, UINT format, const QFont& font)
{
    TextLine line = textLineOf(font);
    int top = box.top();
    // Example: for a box at y=10 that is 30 high, with a 16-pixel line, DT_VCENTER gives top 10 +
    // (30-16)/2 = 17, and DT_BOTTOM gives 39 + 1 - 16 = 24, because QRect::bottom() is one above
    // the box's end.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top += (box.height() - line.height) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom() + 1 - line.height;
    }
    QFontMetrics metrics(font);
    int baseline = top + line.baseline;
    if (font.underline())
        baseline = std::min(baseline, box.bottom() + 1 - metrics.underlinePos() - metrics.lineWidth());
    // The toolkit puts the first baseline one ascent below the rectangle's top, so a top of
    // baseline minus ascent lands it where it was computed; the height never drops below one font
    // line.
    return QRect(box.left(), baseline - metrics.ascent(), box.width(), std::max(box.height(), metrics.height()));
}

} // namespace

QImage decodeImage(const ImageResource& image, int width, int height)
{
    // Each image is decoded once per size; the resources never change.
    static std::map<std::tuple<const ImageResource*, int, int>, QImage> cache;
    auto key = std::make_tuple(&image, width, height);
    if (auto hit = cache.find(key); hit != cache.end())
        return hit->second;

    QImage decoded;
    if (isIcon(image)) {
        std::vector<QImage> images = iconImages(image);
        // The last exact-size match wins; if none matches, the first image is used and scaled
        // below.
        for (const QImage& candidate : images)
            if (candidate.width() == width && candidate.height() == height)
                decoded = candidate;
        if (decoded.isNull() && !images.empty())
            decoded = images.front();
    } else {
        decoded.loadFromData(image.data, static_cast<int>(image.size));
    }
    // A zero or negative width or height keeps the decoded size; a failed decode is cached as a
    // null image too.
    if (!decoded.isNull() && width > 0 && height > 0 && decoded.size() != QSize(width, height))
        decoded = decoded.scaled(width, height);
    cache.emplace(key, decoded);
    return decoded;
}

QIcon windowIcon(HICON handle)
{
    QIcon icon;
    if (const ImageResource* image = iconResource(handle))
        for (const QImage& each : iconImages(*image))
            icon.addPixmap(QPixmap::fromImage(each));
    return icon;
}

int PainterCanvas::drawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style)
{
    QRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QString s = QString::fromStdString(text);
    int flags = alignmentFor(format);
    QFont font = fontFor(style.font);
    m_painter.setFont(font);
    QRect bounds = m_painter.boundingRect(box, flags, s);
    if (style.opaque)
        m_painter.fillRect(bounds.intersected(box), colour(style.background));
    m_painter.setPen(colour(style.colour));
    // lineBox has already placed the text vertically, so only the horizontal flags are kept; the
    // returned height comes from bounds, which were measured with the full flags.
    m_painter.drawText(lineBox(box, format, font), (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop | Qt::TextDontClip, s);
    return bounds.height();
}

void PainterCanvas::drawImage(const ImageResource& image, int x, int y, int width, int height)
{
    QImage decoded = decodeImage(image, width, height);
    if (!decoded.isNull())
        m_painter.drawImage(QPoint(x, y), decoded);
}

} // namespace platform::qt

#include "platform/qt/ListBoxView.h"

#include "platform/qt/Fonts.h"

#include <QPainter>

namespace platform::qt {

ListBoxView::ListBoxView(WindowRecord* record, QWidget* parent) : QWidget(parent), m_record(record)
{
    // Lists keep the system's window colours.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void ListBoxView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    TextLine line = textLineOf(font());
    int rowHeight = line.height;
    int y = 0;
    // Only whole rows show, as in a list of integral height; the first always does. A
    // glyph may reach below its row (an underscore often lies under the descent): it is
    // drawn whole, and only the list's own edges cut what lies beyond them.
    for (size_t i = 0; i < m_record->items.size(); ++i) {
        const std::string& item = m_record->items[i];
        if (y > 0 && y + rowHeight > height())
            break;
        painter.drawText(QPoint(2, y + line.baseline), QString::fromStdString(item));
        y += rowHeight;
    }
    if (m_record->style & WS_BORDER)
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace platform::qt

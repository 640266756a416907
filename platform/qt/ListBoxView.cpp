#include "platform/qt/ListBoxView.h"

#include "platform/qt/AccessibleListBox.h"
#include "platform/qt/Fonts.h"

#include <QAccessible>
#include <QPainter>

namespace platform::qt {

namespace {
// Only whole rows show, as in a list of integral height; the first always does.
bool rowShows(int top, int rowHeight, int listHeight) { return top == 0 || top + rowHeight <= listHeight; }
} // namespace

ListBoxView::ListBoxView(WindowRecord* record, QWidget* parent) : QWidget(parent), m_record(record)
{
    // Lists keep the system's window colours.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

const WindowRecord* ListBoxView::liveRecord() const { return record(handle(m_record)); }

QRect ListBoxView::rowRect(int index) const
{
    int rowHeight = textLineOf(font()).height;
    return QRect(0, index * rowHeight, width(), rowHeight);
}


bool ListBoxView::showsRow(int index) const
{
    QRect row = rowRect(index);
    return index >= 0 && rowShows(row.top(), row.height(), height());
}

void ListBoxView::entriesChanged(ViewAspect aspect, int index)
{
    if (!m_read)
        return;
    if (auto* list = dynamic_cast<AccessibleListBox*>(QAccessible::queryAccessibleInterface(this)))
        list->entriesChanged(aspect, index);
}

void ListBoxView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    TextLine line = textLineOf(font());
    int rowHeight = line.height;
    int y = 0;
    // Only whole rows show. A glyph may reach below its row (an underscore often lies under the descent): it is
    // drawn whole, and only the list's own edges cut what lies beyond them.
    for (size_t i = 0; i < m_record->items.size(); ++i) {
        const std::string& item = m_record->items[i];
        if (!rowShows(y, rowHeight, height()))
            break;
        painter.drawText(QPoint(2, y + line.baseline), QString::fromStdString(item));
        y += rowHeight;
    }
    if (m_record->style & WS_BORDER)
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace platform::qt

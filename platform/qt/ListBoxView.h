#pragma once

#include "platform/WindowRecord.h"

#include <QWidget>

namespace platform::qt {

// A list box without vertical scrolling or selection shows its first entries and no
// others, so it paints just those rows from the record; an entry added at the top
// costs the same however long the list has grown.
class ListBoxView : public QWidget {
public:
    ListBoxView(WindowRecord* record, QWidget* parent);

    const WindowRecord* liveRecord() const; // nullptr once the window is gone
    // Where an entry's row is drawn, in the view's coordinates; rows below the last whole
    // one that fits are not drawn.
    QRect rowRect(int index) const;
    bool showsRow(int index) const;
    // The entries changed: a screen reader that has read the list hears of it.
    void entriesChanged(ViewAspect aspect, int index);
    void keepReaderInformed() { m_read = true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowRecord* m_record;
    bool m_read = false; // a reader has asked for the list: its interface follows the entries
};

} // namespace platform::qt

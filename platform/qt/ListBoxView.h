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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowRecord* m_record;
};

} // namespace platform::qt

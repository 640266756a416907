// A static control's widget. It paints by sending WM_PAINT through the control's
// procedure chain and reports the mouse as WM_* messages, so that a procedure installed
// in front of the static class sees what a person does.
#pragma once

#include "platform/WindowRecord.h"

#include <QWidget>

namespace platform::qt {

class StaticView : public QWidget {
public:
    StaticView(WindowRecord* record, QWidget* parent);

    HWND liveHandle() const; // nullptr once the window is gone
    // What the window's procedure shows over it: the hand marks a link.
    bool showsHandCursor() const;
    // A click at the centre, as the mouse gives one, for a static that takes the mouse.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool takesMouse(const QMouseEvent* event) const;
    void send(UINT message, const QMouseEvent* event);
    void send(UINT message, QPoint at, WPARAM keys);
    void showCursorOfWindow();

    WindowRecord* m_record;
};

} // namespace platform::qt

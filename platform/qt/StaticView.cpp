#include "platform/qt/StaticView.h"

#include "platform/qt/PainterCanvas.h"
#include "platform/qt/Views.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace platform::qt {

namespace {

Qt::CursorShape shapeOf(HCURSOR cursor)
{
    switch (systemCursorId(cursor)) {
    case 32649: return Qt::PointingHandCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

StaticView::StaticView(WindowRecord* record, QWidget* parent) : QWidget(parent), m_record(record)
{
    applyDialogColours(this, false);
    setMouseTracking(true);
}

HWND StaticView::liveHandle() const
{
    HWND hwnd = handle(m_record);
    return record(hwnd) ? hwnd : nullptr;
}

void StaticView::paintEvent(QPaintEvent*)
{
    HWND hwnd = liveHandle();
    if (!hwnd)
        return;
    QPainter painter(this);
    PainterCanvas canvas(painter);
    PaintScope scope(hwnd, &canvas);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
}

// The window holding the capture gets every mouse message. Otherwise a static gets
// them only with SS_NOTIFY and only while the pointer is over it: the toolkit keeps
// sending to the widget that was pressed, which the window system here does not.
bool StaticView::takesMouse(const QMouseEvent* event) const
{
    HWND hwnd = liveHandle();
    if (!hwnd)
        return false;
    if (GetCapture() == hwnd)
        return true;
    return (m_record->style & SS_NOTIFY) && rect().contains(event->position().toPoint());
}

void StaticView::send(UINT message, const QMouseEvent* event)
{
    send(message, event->position().toPoint(), event->buttons() & Qt::LeftButton ? MK_LBUTTON : 0);
}

void StaticView::send(UINT message, QPoint at, WPARAM keys)
{
    SendMessageA(handle(m_record), message, keys, MAKELPARAM(static_cast<unsigned>(at.x()), static_cast<unsigned>(at.y())));
}

void StaticView::showCursorOfWindow()
{
    HWND hwnd = handle(m_record);
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (liveHandle())
        setCursor(shapeOf(GetCursor()));
}

bool StaticView::showsHandCursor() const
{
    HWND hwnd = liveHandle();
    if (!hwnd)
        return false;
    HCURSOR shown = GetCursor();
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    bool hand = shapeOf(GetCursor()) == Qt::PointingHandCursor;
    SetCursor(shown);
    return hand;
}

void StaticView::click()
{
    if (!liveHandle() || !(m_record->style & SS_NOTIFY))
        return;
    QPoint centre = rect().center();
    send(WM_LBUTTONDOWN, centre, MK_LBUTTON);
    if (liveHandle())
        send(WM_LBUTTONUP, centre, 0);
}

void StaticView::mouseMoveEvent(QMouseEvent* event)
{
    if (!takesMouse(event)) {
        event->ignore();
        return;
    }
    // As on the original, the cursor is asked for only while nothing holds the capture.
    if (!GetCapture())
        showCursorOfWindow();
    if (liveHandle())
        send(WM_MOUSEMOVE, event);
}

void StaticView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !takesMouse(event)) {
        event->ignore();
        return;
    }
    send(WM_LBUTTONDOWN, event);
}

void StaticView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !takesMouse(event)) {
        event->ignore();
        return;
    }
    send(WM_LBUTTONUP, event);
}

// Holding the capture without a grab (Wayland allows none), the view hears no moves once
// the pointer is off it: the move that took it away is reported once the leave is
// known all the way up to the window, so that the window sees where the pointer went.
void StaticView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    QMetaObject::invokeMethod(this, [this] {
        HWND hwnd = liveHandle();
        if (hwnd && GetCapture() == hwnd && QWidget::mouseGrabber() != this)
            send(WM_MOUSEMOVE, mapFromGlobal(QCursor::pos()), 0);
    }, Qt::QueuedConnection);
}

} // namespace platform::qt

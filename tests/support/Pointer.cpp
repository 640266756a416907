/*
 * Synthesises left-button pointer input for tests. Each call moves the toolkit cursor, picks the
 * top-level widget a real event would reach, and updates a file-level mask of held buttons. It
 * then sends one mouse event straight to that widget's window and processes pending events. A
 * message filter installed at load drops the offscreen platform's grab remarks. The file also
 * gives a window's screen centre and a pixel copy of its widget.
 */
#include "Pointer.h"

#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

Qt::MouseButtons g_buttons = Qt::NoButton;

// The offscreen platform grabs the mouse inside the toolkit only and says so on every
// grab; the tests need the routing, not the remark.
QtMessageHandler g_nextHandler = nullptr;
void dropGrabRemarks(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}
// Runs during static initialisation, so the filter is in place before any test; the earlier
// handler is kept and still gets every other message.
const bool g_filterInstalled = [] {
    g_nextHandler = qInstallMessageHandler(dropGrabRemarks);
    return true;
}();

// The top-level window a real pointer event would reach: the one holding the grab, a
// modal one, or the one under the pointer.
QWidget* topLevelFor(const QPoint& at)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        return grabber->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->geometry().contains(at))
            return w;
    return nullptr;
}

void send(QEvent::Type type, POINT screen, Qt::MouseButton button)
{
    QPoint at(screen.x, screen.y);
    QCursor::setPos(at);
    QWidget* top = topLevelFor(at);
    // With no top-level window under the pointer, or one without a native window yet, nothing is
    // sent and the button mask stays unchanged.
    if (!top || !top->windowHandle())
        return;
    // The mask changes before the event is built, so a press lists the pressed button among the
    // held buttons and a release no longer lists it.
    if (type == QEvent::MouseButtonPress)
        g_buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        g_buttons &= ~button;
    QPointF local = top->mapFromGlobal(QPointF(at));
    QMouseEvent event(type, local, local, QPointF(at), button, g_buttons, Qt::NoModifier);
    QApplication::sendEvent(top->windowHandle(), &event);
    // Processing events here lets whatever the event posted run before the call returns.
    QApplication::processEvents();
}

} // namespace

void movePointer(POINT screen) { send(QEvent::MouseMove, screen, Qt::NoButton); }
void pressPointer(POINT screen) { send(QEvent::MouseButtonPress, screen, Qt::LeftButton); }
void releasePointer(POINT screen) { send(QEvent::MouseButtonRelease, screen, Qt::LeftButton); }

void clickPointer(POINT screen)
{
    pressPointer(screen);
    releasePointer(screen);
}

POINT centreOf(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    // Integer halving truncates: left 10 and right 21 give x 15.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

WindowImage renderWindow(HWND window)
{
    WindowImage image;
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(window));
    // A window with no registered widget gives a 0 by 0 image with no pixels.
    if (!w)
        return image;
    // Converting to RGB32 gives one pixel format whatever the widget drew; pixels are pushed row
    // by row, matching WindowImage::at's index y*width+x.
    QImage grabbed = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.width = grabbed.width();
    image.height = grabbed.height();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            QRgb c = grabbed.pixel(x, y);
            image.pixels.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    return image;
}

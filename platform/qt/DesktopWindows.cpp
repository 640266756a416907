#include "platform/qt/DesktopWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace platform::qt {

namespace {

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QPointer<QWidget> g_windowUnderPointer;

bool isFixedSize(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

// X11 -----------------------------------------------------------------------------------

xcb_connection_t* x11Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The toolkit gives each window a colormap of its own, although it uses the default
// visual. Screen captures that honour per-window colormaps (xwd -root, import, and the
// screen-sharing tools built like them) then read a dialog lying wholly over another
// window as a black box; with the screen's own colormap it reads as drawn.
void useScreenColormap(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
}

// The Motif hints say which title-bar controls and window functions a window offers.
// The toolkit declares only the functions for a title-only window; window managers that
// read the decorations too need both.
enum : uint32_t {
    kHintFunctions = 1,
    kHintDecorations = 2,
    kFunctionResize = 2,
    kFunctionMove = 4,
    kFunctionMinimize = 8,
    kFunctionMaximize = 16,
    kFunctionClose = 32,
    kDecorBorder = 2,
    kDecorResizeHandle = 4,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimize = 32,
    kDecorMaximize = 64,
};

void declareTitleBar(xcb_connection_t* connection, xcb_window_t window, const QWidget* widget)
{
    Qt::WindowFlags flags = widget->windowFlags();
    if (flags & Qt::FramelessWindowHint)
        return;
    uint32_t functions = kFunctionMove;
    uint32_t decorations = kDecorBorder | kDecorTitle;
    if (!isFixedSize(widget)) {
        functions |= kFunctionResize;
        decorations |= kDecorResizeHandle;
    }
    if (flags & Qt::WindowSystemMenuHint)
        decorations |= kDecorMenu;
    if (flags & Qt::WindowCloseButtonHint)
        functions |= kFunctionClose;
    if (flags & Qt::WindowMinimizeButtonHint) {
        functions |= kFunctionMinimize;
        decorations |= kDecorMinimize;
    }
    if ((flags & Qt::WindowMaximizeButtonHint) && !isFixedSize(widget)) {
        functions |= kFunctionMaximize;
        decorations |= kDecorMaximize;
    }
    const uint32_t hints[5] = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32, 5, hints);
    free(atom);
}

void prepareX11Window(QWidget* widget, bool framed)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    auto window = static_cast<xcb_window_t>(widget->winId());
    useScreenColormap(connection, window);
    if (framed)
        declareTitleBar(connection, window, widget);
    xcb_flush(connection);
}

// Wayland -------------------------------------------------------------------------------

const char* kFixedSize = "flipFixedSize";

// A compositor may maximise or fullscreen any window (from its own title bar, the
// toolkit's or a key binding), and a maximised surface must then take exactly the size
// it is given or the compositor ends the connection. So a fixed-size window lets its
// surface follow, asks to be restored at once, and keeps its content at its own size;
// its minimum size still tells the compositor how small it may become.
void letSurfaceFollowCompositor(QWidget* window)
{
    if (!isFixedSize(window) && !window->property(kFixedSize).isValid())
        return;
    window->setProperty(kFixedSize, window->size());
    if (QWindow* handle = window->windowHandle())
        handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// Until the compositor confirms the restored state, the surface keeps the size it was
// given: a smaller one would break the rule above just the same. The toolkit's answer to
// that confirmation is a size other than the one given, though not always the fixed
// size (at fractional device pixels it comes back a little larger, and larger at each
// later configure), so the window then takes its fixed size again.
const char* kRestoringFrom = "flipRestoringFrom";

void restoreFixedWindow(QWidget* window)
{
    QVariant fixed = window->property(kFixedSize);
    if (!fixed.isValid())
        return;
    Qt::WindowStates states = window->windowState();
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        window->setProperty(kRestoringFrom, window->size());
        window->setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        return;
    }
    QVariant given = window->property(kRestoringFrom);
    if (given.isValid()) {
        if (window->size() == given.toSize())
            return;
        window->setProperty(kRestoringFrom, QVariant());
    }
    // Also a resize from the compositor's own frame or key binding: the size it offers
    // is the largest allowed, so the fixed size may always be kept.
    if (window->size() != fixed.toSize())
        window->resize(fixed.toSize());
}

// A window that goes first takes the queued call with it.
template <typename Fn> void later(QWidget* window, Fn fn)
{
    QMetaObject::invokeMethod(window, [window, fn] { fn(window); }, Qt::QueuedConnection);
}

} // namespace

DesktopWindows::DesktopWindows(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool DesktopWindows::pointerPositionKnown() { return !onWayland() || g_windowUnderPointer; }

bool DesktopWindows::windowsMayGrabPointer() { return !onWayland(); }

bool DesktopWindows::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
        return false;
    bool framed = widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog;
    switch (event->type()) {
    case QEvent::Show:
        if (onX11())
            prepareX11Window(widget, framed);
        // Message boxes fix their size while they are being shown: look once they are.
        if (onWayland() && framed)
            later(widget, letSurfaceFollowCompositor);
        break;
    case QEvent::WindowStateChange:
    case QEvent::Resize:
        if (onWayland())
            later(widget, restoreFixedWindow);
        break;
    case QEvent::Enter: g_windowUnderPointer = widget; break;
    case QEvent::Leave:
        if (g_windowUnderPointer == widget)
            g_windowUnderPointer = nullptr;
        break;
    default: break;
    }
    return false;
}

} // namespace platform::qt

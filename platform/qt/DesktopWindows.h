// How the program's windows meet the desktop that shows them: an X11 window manager or
// a Wayland compositor. One filter on the application sees every top-level window.
#pragma once

#include <QObject>

namespace platform::qt {

class DesktopWindows final : public QObject {
public:
    explicit DesktopWindows(QObject* parent);

    // Wayland tells a client where the pointer is only while it is over one of the
    // client's windows; X11 always does.
    static bool pointerPositionKnown();
    // Wayland lets only popups grab the pointer.
    static bool windowsMayGrabPointer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform::qt

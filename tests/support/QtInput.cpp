/*
 * Delivers keys, typed text, pastes and input-method commits to toolkit widgets the way a person's
 * input arrives. It also answers focus and geometry questions about windows by looking up their
 * widget through the view registry. Most input goes to whichever widget has the focus at call
 * time, while pressKeyOnWindow sends to a dialog's window instead. Calls that find no widget do
 * nothing or return an empty rectangle.
 */
#include "QtInput.h"

#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {
void sendKey(QObject* target, TestKey key)
{
    // Only Tab carries text with its key code; Enter and Escape are identified by key code alone.
    int code = key == TestKey::Enter ? Qt::Key_Return : key == TestKey::Escape ? Qt::Key_Escape : Qt::Key_Tab;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key == TestKey::Tab ? QStringLiteral("\t") : QString());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}
} // namespace

void pressKey(TestKey key)
{
    if (QWidget* target = QApplication::focusWidget())
        sendKey(target, key);
}

void pressKeyOnWindow(HWND dialog, TestKey key)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(dialog));
    if (w && w->windowHandle())
        sendKey(w->windowHandle(), key);
}

void typeText(const std::string& utf8)
{
    // The focus is read again for each character, since typing one may move it; if the focus
    // disappears, the rest of the text is dropped.
    for (QChar c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        // Key_unknown leaves the character text as the only thing identifying the key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

void pasteText(const std::string& utf8)
{
    // The clipboard is set even when no widget has the focus, so the text stays there for later
    // pastes.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(target, &release);
}

void commitInputMethodText(const std::string& utf8)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    QApplication::sendEvent(target, &event);
}

bool takesInputMethod(HWND window)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(window));
    return w && w->testAttribute(Qt::WA_InputMethodEnabled);
}

HWND focusedWindow()
{
    // When the registry has no record for the focus widget, the result is a null handle.
    platform::WindowRecord* r = platform::qt::ViewRegistry::recordFor(QApplication::focusWidget());
    return r ? platform::handle(r) : nullptr;
}

RECT widgetGeometry(HWND window)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(window));
    if (!w)
        return RECT{};
    QRect g = w->geometry();
    // Converts to RECT's exclusive right and bottom: a widget at 10,20 of size 30 by 40 gives
    // 10,20,40,60.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

RECT screenGeometry(HWND window)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(window));
    if (!w)
        return RECT{};
    QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
    // Maps the widget's own origin to the screen, so the result also holds for child widgets.
    return RECT{topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}

void moveWindowBy(HWND dialog, int dx, int dy)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(dialog));
    if (!w)
        return;
    w->move(w->pos() + QPoint(dx, dy));
    // Processing events lets the move take effect before the test reads any positions.
    QApplication::processEvents();
}

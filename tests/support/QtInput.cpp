#include "QtInput.h"

#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void pressKey(TestKey key)
{
    int code = key == TestKey::Enter ? Qt::Key_Return : key == TestKey::Escape ? Qt::Key_Escape : Qt::Key_Tab;
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key == TestKey::Tab ? QStringLiteral("\t") : QString());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

HWND focusedWindow()
{
    platform::WindowRecord* r = platform::qt::ViewRegistry::recordFor(QApplication::focusWidget());
    return r ? platform::handle(r) : nullptr;
}

RECT widgetGeometry(HWND window)
{
    QWidget* w = platform::qt::ViewRegistry::widgetFor(platform::record(window));
    if (!w)
        return RECT{};
    QRect g = w->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

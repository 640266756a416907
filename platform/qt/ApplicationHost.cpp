/*
 * Owns the application, the desktop-window filter and the Qt backend, and wires them up in the
 * constructor. It also offers event pumping and window capture. State's members are built in
 * declaration order, so QApplication exists before DesktopWindows is parented to it. The backend
 * is installed in the constructor and removed in the destructor.
 */
#include "platform/ApplicationHost.h"

#include "platform/WindowRecord.h"
#include "platform/qt/DialogStyle.h"
#include "platform/qt/DesktopWindows.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/ToolkitTexts.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace platform::qt {
void installRealSeams();
}

namespace platform {

struct ApplicationHost::State {
    State(int& argc, char** argv) : app(argc, argv), desktop(&app) {}
    QApplication app;
    qt::DesktopWindows desktop;
    qt::QtBackend backend;
};

ApplicationHost::ApplicationHost(int& argc, char** argv) : m_state(std::make_unique<State>(argc, argv))
{
    QApplication::setStyle(new qt::DialogStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // The program speaks Chinese, and so do the parts the toolkit draws.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    qt::useToolkitTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QApplication::setQuitOnLastWindowClosed(false);
    installBackend(&m_state->backend);
    qt::installRealSeams();
    // Focus is reported only for registered views other than a dialog's window, so a dialog itself
    // is never reported as the focused control.
    QObject::connect(&m_state->app, &QApplication::focusChanged, &m_state->app, [](QWidget*, QWidget* now) {
        if (WindowRecord* r = qt::ViewRegistry::recordFor(now); r && r->windowClass != WindowClass::Dialog)
            viewFocused(handle(r));
    });
}

ApplicationHost::~ApplicationHost() { installBackend(nullptr); }

void ApplicationHost::processEvents(int milliseconds)
{
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // A real loop sleeps until something arrives instead of spinning.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The poll checks done every millisecond, and the single shot ends the wait after the given
// milliseconds even if done never holds. Checking done before exec means a wait that is already
// satisfied runs no loop at all.
void ApplicationHost::runUntil(const std::function<bool()>& done, int milliseconds)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
}

bool ApplicationHost::saveWindowImage(HWND window, const std::string& pngPath)
{
    QWidget* widget = qt::ViewRegistry::widgetFor(record(window));
    return widget && widget->grab().save(QString::fromStdString(pngPath), "PNG");
}

COLORREF ApplicationHost::windowPixel(HWND window, int x, int y)
{
    // A window without a widget gives 0, the same value as black. Otherwise the whole widget is
    // grabbed just to read one pixel.
    QWidget* widget = qt::ViewRegistry::widgetFor(record(window));
    if (!widget)
        return 0;
    QColor c = widget->grab().toImage().pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace platform

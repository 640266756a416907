#include "platform/ApplicationHost.h"

#include "platform/WindowRecord.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>
#include <chrono>

namespace platform::qt {
void installRealSeams();
}

namespace platform {

struct ApplicationHost::State {
    State(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    qt::QtBackend backend;
};

ApplicationHost::ApplicationHost(int& argc, char** argv) : m_state(std::make_unique<State>(argc, argv))
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    installBackend(&m_state->backend);
    qt::installRealSeams();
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
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

bool ApplicationHost::saveWindowImage(HWND window, const std::string& pngPath)
{
    QWidget* widget = qt::ViewRegistry::widgetFor(record(window));
    return widget && widget->grab().save(QString::fromStdString(pngPath), "PNG");
}

COLORREF ApplicationHost::windowPixel(HWND window, int x, int y)
{
    QWidget* widget = qt::ViewRegistry::widgetFor(record(window));
    if (!widget)
        return 0;
    QColor c = widget->grab().toImage().pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace platform

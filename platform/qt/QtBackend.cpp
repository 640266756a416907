/*
 * Connects the platform layer to Qt: work aimed at the user-interface thread, view creation and
 * updates passed to a ViewRegistry, nested modal loops kept per dialog, and font, screen and
 * cursor queries. The user-interface thread is whichever thread m_dispatcher belongs to, and
 * queued calls run in that thread's event loop.
 */
#include "platform/qt/QtBackend.h"

#include "platform/WindowRecord.h"
#include "platform/qt/AccessibleViews.h"
#include "platform/qt/DesktopWindows.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/UiCallQueue.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QScreen>
#include <QThread>

namespace platform::qt {

QtBackend::QtBackend() : m_views(new ViewRegistry), m_calls(std::make_unique<UiCallQueue>(&m_dispatcher))
{
    installAccessibleViews();
}

QtBackend::~QtBackend() { delete m_views; }

bool QtBackend::isUiThread() const { return QThread::currentThread() == m_dispatcher.thread(); }

// On the user-interface thread fn runs at once; from any other thread it goes through the queue's
// call, whereas sendToUiThread below uses its post.
void QtBackend::runOnUiThread(const std::function<void()>& fn)
{
    if (isUiThread()) {
        fn();
        return;
    }
    m_calls->call(fn);
}

void QtBackend::sendToUiThread(std::function<void()> fn)
{
    if (isUiThread()) {
        fn();
        return;
    }
    m_calls->post(std::move(fn));
}

void QtBackend::postToUiThread(std::function<void()> fn)
{
    // Always queued, even on the user-interface thread: fn runs later, when the dispatcher's event
    // loop next handles events.
    QMetaObject::invokeMethod(&m_dispatcher, std::move(fn), Qt::QueuedConnection);
}

void QtBackend::createView(WindowRecord* record) { m_views->create(record); }
void QtBackend::destroyView(WindowRecord* record) { m_views->destroy(record); }
void QtBackend::updateView(WindowRecord* record, ViewAspect aspect, int index) { m_views->update(record, aspect, index); }

void QtBackend::runModalLoop(WindowRecord* dialog)
{
    QEventLoop loop;
    // The loop is registered before exec so that endModalLoop, called from inside it, can find it,
    // and it is removed afterwards because it lives on this stack frame.
    m_modalLoops.insert(dialog, &loop);
    loop.exec(QEventLoop::DialogExec);
    m_modalLoops.remove(dialog);
}

void QtBackend::endModalLoop(WindowRecord* dialog)
{
    if (QEventLoop* loop = m_modalLoops.value(dialog))
        loop->exit(0);
}

FontMetrics QtBackend::fontMetrics(const std::string& face, int points)
{
    return baseUnitsOf(dialogFont(face, points));
}

RECT QtBackend::screenRect()
{
    QRect r = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

POINT QtBackend::cursorPos()
{
    // Off every window of the program, where nothing says where the pointer is, a point
    // off every screen stands for it.
    if (!DesktopWindows::pointerPositionKnown())
        return POINT{-1000000, -1000000};
    QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

void QtBackend::setBusyCursor(bool busy)
{
    // Qt stacks override cursors, so this flag keeps exactly one push for each pop.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace platform::qt

#include "platform/qt/DropTarget.h"

#include "platform/DroppedFiles.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace platform::qt {

namespace {

// The files of this machine among what is dragged, each path with the bytes the file
// system has, whatever their encoding.
std::vector<std::string> localPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.scheme() == QLatin1String("file") && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    return paths;
}

// Taking a file never moves it: a source told that its files were moved deletes them.
Qt::DropAction takingAction(const QDropEvent* event)
{
    if (event->possibleActions() & Qt::CopyAction)
        return Qt::CopyAction;
    if (event->possibleActions() & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Sees the drag events of the whole program, those over a dialog's controls included
// (edits take drops of their own), and takes those over a dialog that accepts files;
// any other drag goes on as it would.
class DropTarget : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        WindowRecord* dialog = widget ? ViewRegistry::recordFor(widget->window()) : nullptr;
        if (!dialog || !(dialog->exStyle & WS_EX_ACCEPTFILES))
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> paths = localPaths(drop->mimeData());
        Qt::DropAction action = takingAction(drop);
        if (paths.empty() || action == Qt::IgnoreAction)
            return false;
        drop->setDropAction(action);
        drop->accept();
        // Posted, so that the drag's source is not kept waiting by what the dialog shows.
        if (type == QEvent::Drop)
            PostMessageA(handle(dialog), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(std::move(paths))), 0);
        return true;
    }
};

} // namespace

void takeDroppedFiles(QWidget* dialogView)
{
    dialogView->setAcceptDrops(true);
    // One filter serves every dialog, for as long as the application lives.
    static QPointer<DropTarget> target;
    if (!target) {
        target = new DropTarget(qApp);
        qApp->installEventFilter(target);
    }
}

} // namespace platform::qt

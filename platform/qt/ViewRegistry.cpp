#include "platform/qt/ViewRegistry.h"

#include "platform/qt/Fonts.h"
#include "platform/qt/PainterCanvas.h"
#include "platform/qt/StaticView.h"
#include "platform/qt/Views.h"

#include <QAbstractButton>
#include <QApplication>

namespace platform::qt {

namespace {
const char* kRecordProperty = "flipWindowRecord";

QWidget* makeView(WindowRecord* r)
{
    QWidget* parent = r->parent && r->windowClass != WindowClass::Dialog ? ViewRegistry::widgetFor(r->parent) : nullptr;
    switch (r->windowClass) {
    case WindowClass::Dialog:
        return new DialogView(r, r->parent ? ViewRegistry::widgetFor(r->parent) : nullptr);
    case WindowClass::Button: return makeButtonView(r, parent);
    case WindowClass::Edit: return new EditView(r, parent);
    case WindowClass::ListBox: return makeListBoxView(r, parent);
    case WindowClass::Static: return new StaticView(r, parent);
    }
    return nullptr;
}

void syncText(WindowRecord* r, QWidget* w)
{
    QString text = QString::fromStdString(r->text);
    if (auto* dialog = dynamic_cast<DialogView*>(w))
        dialog->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != text)
            edit->setText(text);
    } else
        w->update();
}

void syncCheck(WindowRecord* r, QWidget* w)
{
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
        button->setChecked(r->check == BST_CHECKED);
}

void syncItems(WindowRecord* r, QWidget* w, ViewAspect aspect, int index)
{
    auto* list = qobject_cast<QListWidget*>(w);
    if (!list)
        return;
    if (aspect == ViewAspect::ItemInserted)
        list->insertItem(index, QString::fromStdString(r->items[static_cast<size_t>(index)]));
    else if (aspect == ViewAspect::ItemRemoved)
        delete list->takeItem(index);
    else
        list->clear();
}
} // namespace

QWidget* ViewRegistry::widgetFor(const WindowRecord* r) { return r ? static_cast<QWidget*>(r->view) : nullptr; }

WindowRecord* ViewRegistry::recordFor(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        auto* r = static_cast<WindowRecord*>(w->property(kRecordProperty).value<void*>());
        if (r)
            return record(handle(r));
    }
    return nullptr;
}

void ViewRegistry::create(WindowRecord* r)
{
    QWidget* w = makeView(r);
    if (!w)
        return;
    r->view = w;
    w->setProperty(kRecordProperty, QVariant::fromValue(static_cast<void*>(r)));
    if (r->windowClass != WindowClass::Dialog) {
        w->setGeometry(r->rect.left, r->rect.top, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
        w->setFocusPolicy(r->style & WS_TABSTOP ? Qt::StrongFocus : Qt::NoFocus);
        // Template order is tab order.
        if (r->parent && r->parent->children.size() > 1) {
            auto& siblings = r->parent->children;
            for (auto it = siblings.rbegin() + 1; it != siblings.rend(); ++it)
                if ((*it)->style & WS_TABSTOP) {
                    QWidget::setTabOrder(widgetFor(*it), w);
                    break;
                }
        }
        w->setEnabled(r->enabled);
        w->setVisible(r->visible);
    }
    syncText(r, w);
}

void ViewRegistry::destroy(WindowRecord* r)
{
    QWidget* w = widgetFor(r);
    r->view = nullptr;
    if (!w)
        return;
    w->setProperty(kRecordProperty, QVariant());
    w->hide();
    w->deleteLater();
}

void ViewRegistry::update(WindowRecord* r, ViewAspect aspect, int index)
{
    QWidget* w = widgetFor(r);
    if (!w)
        return;
    switch (aspect) {
    case ViewAspect::Text: syncText(r, w); break;
    case ViewAspect::Enabled: w->setEnabled(r->enabled); break;
    case ViewAspect::Visible:
        if (r->windowClass == WindowClass::Dialog && r->visible) {
            // A dialog with an owner keeps its owner from input while it is shown.
            if (!w->isVisible())
                w->setWindowModality(r->parent ? Qt::ApplicationModal : Qt::NonModal);
            w->setGeometry(r->rect.left, r->rect.top, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
            w->setFixedSize(r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
        }
        w->setVisible(r->visible);
        if (r->windowClass == WindowClass::Dialog && r->visible) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                w->raise();
            w->activateWindow();
            if (HWND focus = GetFocus(); focus && record(focus) && record(focus)->parent == r)
                if (QWidget* fw = widgetFor(record(focus)))
                    fw->setFocus(Qt::OtherFocusReason);
        }
        break;
    case ViewAspect::Check: syncCheck(r, w); break;
    case ViewAspect::ItemsReset:
    case ViewAspect::ItemInserted:
    case ViewAspect::ItemRemoved: syncItems(r, w, aspect, index); break;
    case ViewAspect::Geometry:
        w->setGeometry(r->rect.left, r->rect.top, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
        break;
    case ViewAspect::Font: w->setFont(fontFor(r->font)); break;
    case ViewAspect::Icon:
        if (r->windowClass == WindowClass::Dialog)
            w->setWindowIcon(windowIcon(r->icons[ICON_BIG] ? r->icons[ICON_BIG] : r->icons[ICON_SMALL]));
        w->update();
        break;
    case ViewAspect::Repaint: w->update(); break;
    case ViewAspect::Focus: w->setFocus(Qt::OtherFocusReason); break;
    case ViewAspect::Capture:
        // Every mouse move reaches the capturing window, wherever the pointer is.
        if (GetCapture() == handle(r))
            w->grabMouse();
        else if (QWidget::mouseGrabber() == w)
            w->releaseMouse();
        break;
    }
}

} // namespace platform::qt

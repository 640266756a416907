/*
 * Builds, updates and tears down the Qt widget that shows each window record. create chooses the
 * widget kind from the window class and links record and widget both ways, through the record's
 * view pointer and a widget property. It then copies geometry, focus policy, tab order, enabled,
 * visible and text. update copies one changed aspect at a time, and destroy unlinks the pair
 * before the widget is deleted. Text changes on self-drawn views, list changes and explicit
 * repaints share one 16 ms repaint timer.
 */
#include "platform/qt/ViewRegistry.h"

#include "platform/qt/AccessibleViews.h"
#include "platform/qt/DesktopWindows.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ListBoxView.h"
#include "platform/qt/PainterCanvas.h"
#include "platform/qt/StaticView.h"
#include "platform/qt/Views.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace platform::qt {

namespace {
// Name of the widget property that holds the raw record pointer; recordFor reads it and destroy
// clears it.
const char* kRecordProperty = "flipWindowRecord";

QWidget* makeView(WindowRecord* r)
{
    // The parent's widget must already exist when a child is made; a dialog is built without a
    // parent widget.
    QWidget* parent = ViewRegistry::widgetFor(r->parent);
    switch (r->windowClass) {
    case WindowClass::Dialog: return new DialogView(r);
    case WindowClass::Button: return makeButtonView(r, parent);
    case WindowClass::Edit: return new EditView(r, parent);
    case WindowClass::ListBox: return new ListBoxView(r, parent);
    case WindowClass::Static: return new StaticView(r, parent);
    }
    // A class not listed gives no widget, and create then leaves the record without a view.
    return nullptr;
}

// Repaints wait for the next frame, at most about 60 a second: a run that logs a line
// per file would otherwise lay the list's text out again for every line.
void scheduleRepaint(QWidget* w)
{
    // QPointer entries turn null when a widget is deleted before the frame fires, so the timer
    // skips them.
    static QList<QPointer<QWidget>> dirty;
    static QTimer* frame = [] {
        auto* timer = new QTimer(qApp);
        timer->setSingleShot(true);
        timer->setInterval(16);
        QObject::connect(timer, &QTimer::timeout, [] {
            // The list is swapped out before the updates run, so a widget marked during them waits
            // for the next frame.
            for (const QPointer<QWidget>& widget : std::exchange(dirty, {}))
                if (widget)
                    widget->update();
        });
        return timer;
    }();
    if (!dirty.contains(w))
        dirty.append(w);
    // Only the first mark in a frame starts the timer, and later marks do not push it back, so a
    // steady stream still repaints every 16 ms.
    if (!frame->isActive())
        frame->start();
}

void syncText(WindowRecord* r, QWidget* w)
{
    QString text = QString::fromStdString(r->text);
    if (auto* dialog = dynamic_cast<DialogView*>(w))
        dialog->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Comparing first keeps setText from resetting the cursor and undo history when the text
        // came from this box's own typing.
        if (edit->text() != text)
            edit->setText(text);
    } else {
        // Other views draw their text themselves, so a repaint is enough; a changed static label
        // also renames the controls in its parent.
        scheduleRepaint(w);
        if (r->windowClass == WindowClass::Static)
            nameControlsByTheirLabels(r->parent);
    }
}

void syncCheck(WindowRecord* r, QWidget* w)
{
    // Push buttons are not checkable and keep no check state.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
        button->setChecked(r->check == BST_CHECKED);
}

} // namespace

QWidget* ViewRegistry::widgetFor(const WindowRecord* r) { return r ? static_cast<QWidget*>(r->view) : nullptr; }

WindowRecord* ViewRegistry::recordFor(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        // Walks up from the widget to the first ancestor that carries a record, so an inner child
        // widget maps to its control.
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
    // Stored on the widget so recordFor can find the record from this widget or any widget inside
    // it.
    w->setProperty(kRecordProperty, QVariant::fromValue(static_cast<void*>(r)));
    if (r->windowClass != WindowClass::Dialog) {
        // Width and height come from the rect's edges: left 10 and right 60 give a width of 50.
        w->setGeometry(r->rect.left, r->rect.top, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
        // Tab reaches tab stops only; an edit box without one still takes a click.
        Qt::FocusPolicy untabbed = r->windowClass == WindowClass::Edit ? Qt::ClickFocus : Qt::NoFocus;
        w->setFocusPolicy(r->style & WS_TABSTOP ? Qt::StrongFocus : untabbed);
        // Template order is tab order.
        if (r->parent && r->parent->children.size() > 1) {
            auto& siblings = r->parent->children;
            // rbegin() + 1 skips the last child; the size() > 1 guard ensures an earlier one
            // exists. The nearest earlier tab stop is then placed before this widget.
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
    // Cleared before the early return, so the record never keeps a pointer to a widget that is
    // going away.
    r->view = nullptr;
    if (!w)
        return;
    w->setProperty(kRecordProperty, QVariant());
    w->hide();
    // deleteLater rather than delete, because the widget may still be inside one of its own event
    // handlers.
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
        // Only when a dialog first becomes visible: controls are named from their labels, flags,
        // owner and size are set, and the place is reported once the window is shown.
        if (auto* dialog = dynamic_cast<DialogView*>(w); dialog && r->visible && !w->isVisible()) {
            nameControlsByTheirLabels(r);
            dialog->prepareToShow();
            dialog->setVisible(true);
            dialog->reportPlace();
        }
        w->setVisible(r->visible);
        if (r->windowClass == WindowClass::Dialog && r->visible) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                w->raise();
            w->activateWindow();
            // If the focused window is one of this dialog's controls, its widget takes Qt focus
            // now that the dialog is active.
            if (HWND focus = GetFocus(); focus && record(focus) && record(focus)->parent == r)
                if (QWidget* fw = widgetFor(record(focus)))
                    fw->setFocus(Qt::OtherFocusReason);
        }
        break;
    case ViewAspect::Check: syncCheck(r, w); break;
    case ViewAspect::ItemsReset:
    case ViewAspect::ItemInserted:
    case ViewAspect::ItemRemoved:
        scheduleRepaint(w);
        // Each item change repaints; a list box view is also told which entry changed.
        if (auto* list = dynamic_cast<ListBoxView*>(w))
            list->entriesChanged(aspect, index);
        break;
    case ViewAspect::Geometry:
        w->setGeometry(r->rect.left, r->rect.top, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top);
        break;
    case ViewAspect::Font: w->setFont(fontFor(r->font)); break;
    case ViewAspect::Icon:
        if (r->windowClass == WindowClass::Dialog)
            w->setWindowIcon(windowIcon(r->icons[ICON_BIG] ? r->icons[ICON_BIG] : r->icons[ICON_SMALL]));
        w->update();
        break;
    case ViewAspect::Repaint: scheduleRepaint(w); break;
    case ViewAspect::Focus: w->setFocus(Qt::OtherFocusReason); break;
    case ViewAspect::Capture:
        // Every mouse move reaches the capturing window, wherever the pointer is. Where
        // no grab is allowed, the view reports the pointer leaving it instead.
        if (GetCapture() == handle(r)) {
            if (DesktopWindows::windowsMayGrabPointer())
                w->grabMouse();
        }
        else if (QWidget::mouseGrabber() == w)
            w->releaseMouse();
        break;
    }
}

} // namespace platform::qt

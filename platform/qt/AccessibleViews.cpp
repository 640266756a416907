/*
 * Gives the screen reader an interface for each widget the layer wants read differently, and names
 * edit and list boxes after the static text that labels them. The factory is installed once. It
 * returns null for any widget it does not know, so Qt's own reading applies. Labels are found by
 * comparing the rectangles in the dialog's child window records, and each name is set on the
 * widget the registry holds for the control.
 */
#include "platform/qt/AccessibleViews.h"

#include "platform/WindowRecord.h"
#include "platform/qt/AccessibleListBox.h"
#include "platform/qt/AccessibleRadioButton.h"
#include "platform/qt/AccessibleStatic.h"
#include "platform/qt/ListBoxView.h"
#include "platform/qt/StaticView.h"
#include "platform/qt/ViewRegistry.h"
#include "platform/qt/Views.h"

#include <QAccessibleWidget>
#include <QMessageBox>
#include <QRadioButton>

namespace platform::qt {

namespace {

// A message box is an alert: its caption names it and its text describes it.
class AccessibleMessageBox : public QAccessibleWidget {
public:
    explicit AccessibleMessageBox(QMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return static_cast<QMessageBox*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// The tests run in this order because dynamic_cast also matches derived classes. A radio button is
// taken over only when it is not auto-exclusive.
QAccessibleInterface* accessibleView(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A dialog's window is a plain widget; it reads as the dialog it is.
    if (auto* dialog = dynamic_cast<DialogView*>(widget))
        return new QAccessibleWidget(dialog, QAccessible::Dialog);
    if (auto* view = dynamic_cast<StaticView*>(widget))
        return new AccessibleStatic(view);
    if (auto* list = dynamic_cast<ListBoxView*>(widget))
        return new AccessibleListBox(list);
    if (auto* radio = qobject_cast<QRadioButton*>(widget); radio && !radio->autoExclusive())
        return new AccessibleRadioButton(radio);
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        return new AccessibleMessageBox(box);
    return nullptr;
}

// A static counts as a label only when it shows text. Icon statics, bitmap statics and empty
// statics are skipped.
bool isTextStatic(const WindowRecord* r)
{
    DWORD type = r->style & SS_TYPEMASK;
    return r->windowClass == WindowClass::Static && type != SS_ICON && type != SS_BITMAP && !r->text.empty();
}

// The spans are half-open, so spans that only touch do not overlap. For example, 0–10 and 10–20
// fail because 10 < 10 is false.
bool overlap(LONG firstStart, LONG firstEnd, LONG secondStart, LONG secondEnd)
{
    return firstStart < secondEnd && secondStart < firstEnd;
}

// The nearest label left of the control on its line; failing that, the nearest one
// above it that it lies under.
const WindowRecord* labelOf(const WindowRecord* control)
{
    const RECT& c = control->rect;
    const WindowRecord* left = nullptr;
    const WindowRecord* above = nullptr;
    for (const WindowRecord* s : control->parent->children) {
        if (!isTextStatic(s))
            continue;
        const RECT& r = s->rect;
        // A static that ends exactly where the control begins counts as being on its left. Among
        // such statics the greatest right edge wins: labels ending at 40 and 80 before an edit
        // starting at 90 give the one at 80.
        if (r.right <= c.left && overlap(r.top, r.bottom, c.top, c.bottom) && (!left || r.right > left->rect.right))
            left = s;
        else if (r.bottom <= c.top && overlap(r.left, r.right, c.left, c.right) && (!above || r.bottom > above->rect.bottom))
            above = s;
    }
    return left ? left : above;
}

} // namespace

void installAccessibleViews()
{
    // The flag stops a second call from installing the factory again.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(accessibleView);
    installed = true;
}

void nameControlsByTheirLabels(const WindowRecord* dialog)
{
    if (!dialog)
        return;
    // Only direct children that are edits or list boxes are named. A control without a label, or
    // without a widget in the registry, keeps its current name.
    for (const WindowRecord* control : dialog->children) {
        if (control->windowClass != WindowClass::Edit && control->windowClass != WindowClass::ListBox)
            continue;
        QWidget* view = ViewRegistry::widgetFor(control);
        const WindowRecord* label = labelOf(control);
        if (view && label)
            view->setAccessibleName(QString::fromStdString(label->text));
    }
}

} // namespace platform::qt

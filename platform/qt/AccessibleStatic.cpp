#include "platform/qt/AccessibleStatic.h"

#include "platform/WindowRecord.h"
#include "platform/qt/StaticView.h"

#include <QPointer>

namespace platform::qt {

namespace {

DWORD staticType(HWND hwnd)
{
    WindowRecord* r = record(hwnd);
    return r ? r->style & SS_TYPEMASK : SS_LEFT;
}

} // namespace

AccessibleStatic::AccessibleStatic(StaticView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}

StaticView* AccessibleStatic::view() const { return static_cast<StaticView*>(widget()); }

bool AccessibleStatic::takesClicks() const
{
    WindowRecord* r = record(view()->liveHandle());
    return r && (r->style & SS_NOTIFY) && r->enabled;
}

QAccessible::Role AccessibleStatic::role() const
{
    switch (staticType(view()->liveHandle())) {
    case SS_ICON:
    case SS_BITMAP: return QAccessible::Graphic;
    default: return view()->showsHandCursor() ? QAccessible::Link : QAccessible::StaticText;
    }
}

QAccessible::State AccessibleStatic::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = role() == QAccessible::Link;
    return s;
}

// A picture has no text of its own; it is named by what it is.
QString AccessibleStatic::text(QAccessible::Text t) const
{
    WindowRecord* r = record(view()->liveHandle());
    if (t != QAccessible::Name || !r)
        return QAccessibleWidget::text(t);
    if (!r->text.empty())
        return QString::fromStdString(r->text);
    switch (r->style & SS_TYPEMASK) {
    case SS_ICON: return QStringLiteral("图标");
    case SS_BITMAP: return QStringLiteral("图片");
    default: return QAccessibleWidget::text(t);
    }
}

QStringList AccessibleStatic::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (takesClicks())
        names.prepend(pressAction());
    return names;
}

// The click comes after the reader's request has been answered: what it opens (a box,
// a program) must not keep the reader waiting.
void AccessibleStatic::doAction(const QString& action)
{
    if (action != pressAction() || !takesClicks()) {
        QAccessibleWidget::doAction(action);
        return;
    }
    QMetaObject::invokeMethod(view(), [view = QPointer<StaticView>(view())] {
        if (view)
            view->click();
    }, Qt::QueuedConnection);
}

} // namespace platform::qt

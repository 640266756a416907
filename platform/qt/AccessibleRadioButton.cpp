#include "platform/qt/AccessibleRadioButton.h"

#include <QRadioButton>

namespace platform::qt {

AccessibleRadioButton::AccessibleRadioButton(QRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

QRadioButton* AccessibleRadioButton::button() const { return static_cast<QRadioButton*>(widget()); }

QAccessible::State AccessibleRadioButton::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
}

QString AccessibleRadioButton::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && button()->accessibleName().isEmpty())
        return button()->text();
    return QAccessibleWidget::text(t);
}

QStringList AccessibleRadioButton::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

// Activating it is a click, which the layer turns into the check; the click comes after
// the reader's request has been answered, as with a button of the toolkit's own.
void AccessibleRadioButton::doAction(const QString& action)
{
    if (action == pressAction())
        button()->animateClick();
    else
        QAccessibleWidget::doAction(action);
}

} // namespace platform::qt

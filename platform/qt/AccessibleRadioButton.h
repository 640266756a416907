// A radio button whose group the layer keeps (WS_GROUP decides it, not the toolkit, so
// its QRadioButton is not auto-exclusive). Qt's own reading takes any checkable button
// that is not auto-exclusive for a check box; this one reads as the radio button it is.
#pragma once

#include <QAccessibleWidget>

class QRadioButton;

namespace platform::qt {

class AccessibleRadioButton : public QAccessibleWidget {
public:
    explicit AccessibleRadioButton(QRadioButton* button);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    QRadioButton* button() const;
};

} // namespace platform::qt

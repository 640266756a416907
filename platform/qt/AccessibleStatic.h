// What a screen reader reads of a static control: its text as a label; a picture as an
// image with a name; a static that shows the hand over it as a link. One that takes the
// mouse (SS_NOTIFY) can be activated, which clicks it as the mouse does.
#pragma once

#include <QAccessibleWidget>

namespace platform::qt {

class StaticView;

class AccessibleStatic : public QAccessibleWidget {
public:
    explicit AccessibleStatic(StaticView* view);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    StaticView* view() const;
    bool takesClicks() const;
};

} // namespace platform::qt

#include "platform/qt/DialogStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace platform::qt {

int DialogStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

// Styles shade a button's face from its colour (a gradient, a glow); here the face is the
// colour itself. Only the edge shows focus, and a pressed button darkens a little.
void DialogStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& palette = option->palette;
    bool pressed = option->state & (State_Sunken | State_On);
    bool keyboardFocus = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    QColor face = palette.button().color();
    QColor edge = keyboardFocus ? palette.highlight().color() : face.darker(150);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(option->rect, pressed ? face.darker(110) : face);
    painter->setPen(edge);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace platform::qt

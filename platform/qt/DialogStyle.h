// The toolkit style every window of the program is drawn with.
#pragma once

#include <QProxyStyle>

namespace platform::qt {

// Over a base style (whichever it is): dialog buttons show their text alone, and a push
// button's face is flat in its palette's button colour, which in the program's dialogs
// is the dialog colour, so a button looks of a piece with the dialog around it.
class DialogStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
};

} // namespace platform::qt

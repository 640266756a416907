#pragma once

#include "platform/Backend.h"
#include "platform/win32.h"

#include <QFont>
#include <string>

namespace platform::qt {

// The program's font names and their stand-ins here: 宋体 is the Song/serif face that
// fontconfig prefers for Simplified Chinese among the installed faces, System its sans
// counterpart; other names are asked for as they are.
QString fontFamilyFor(const std::string& face);
QFont dialogFont(const std::string& face, int points);
QFont fontFor(HFONT font);

// One line of text as a Chinese system font lays it out: one ideograph cell high, for a
// CJK face; otherwise the face's own line. CJK faces differ most in their Latin letters
// and line spacing (Noto CJK leaves almost half an em between lines), hardly in this cell.
struct TextLine {
    int height;
    int baseline; // from the line's top
};
TextLine textLineOf(const QFont& font);

// The dialog base units of a font as it is drawn: for a CJK face, half and all of its
// ideograph cell, as a Chinese system font's average character width and height are;
// otherwise the average width of the Latin letters and the line height.
FontMetrics baseUnitsOf(const QFont& font);

} // namespace platform::qt

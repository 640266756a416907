#pragma once

#include "platform/win32.h"

#include <QFont>
#include <optional>
#include <string>

namespace platform::qt {

// The program's font names and their stand-ins here: 宋体 is the Song/serif face that
// fontconfig prefers for Simplified Chinese among the installed faces, System its sans
// counterpart; other names are asked for as they are.
QString fontFamilyFor(const std::string& face);
QFont dialogFont(const std::string& face, int points);
QFont fontFor(HFONT font);

// A CJK face's ideograph cell: one em square, which its ideographs fill; its baseline
// is counted from the cell's top. CJK faces differ most in their Latin letters and line
// spacing (Noto CJK leaves almost half an em between lines), hardly in this cell.
struct IdeographCell {
    int height;
    int baseline;
};
std::optional<IdeographCell> ideographCell(const QFont& font);

// One line of text as a Chinese system font lays it out: one ideograph cell high, for a
// CJK face; otherwise the face's own line.
struct TextLine {
    int height;
    int baseline; // from the line's top
};
TextLine textLineOf(const QFont& font);

// The dialog base units of a font as it is drawn: for a CJK face, half and all of its
// ideograph cell, as a Chinese system font's average character width and height are;
// otherwise the average width of the Latin letters and the line height.
struct BaseUnits {
    int x;
    int y;
};
BaseUnits baseUnitsOf(const QFont& font);

} // namespace platform::qt

#pragma once

#include "platform/win32.h"

#include <QFont>
#include <string>

namespace platform::qt {

// The program's font names and their stand-ins here: 宋体 is a Song/Ming face,
// System a CJK sans face; Qt's fallback covers what they lack.
QString fontFamilyFor(const std::string& face);
QFont dialogFont(const std::string& face, int points);
QFont fontFor(HFONT font);

} // namespace platform::qt

// The layer's drawing objects. A font is its description; the backend turns it into a
// toolkit font when it draws.
#pragma once

#include "platform/win32.h"

namespace platform {

struct GdiObject {
    enum class Kind { Font } kind = Kind::Font;
    LOGFONTA font{};
};

GdiObject* gdiObject(HGDIOBJ handle); // nullptr for a handle that is not a live object

} // namespace platform

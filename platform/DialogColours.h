// The colours every dialog of the program paints its surface, static texts and buttons
// with (AfxSetDialogColors sets them); edits and list boxes keep the system's.
#pragma once

#include "platform/win32.h"

namespace platform {

struct DialogColours {
    COLORREF background = RGB(240, 240, 240);
    COLORREF text = RGB(0, 0, 0);
};

const DialogColours& dialogColours();

} // namespace platform

// Sets the colours every dialog of the program paints with (CWinApp::SetDialogBkColor).
void AfxSetDialogColors(COLORREF background, COLORREF text);

/*
 * Holds the program-wide dialog colours: AfxSetDialogColors replaces both at once, and
 * dialogColours reads them.
 */
#include "platform/DialogColours.h"

namespace {
platform::DialogColours g_dialogColours;
}

const platform::DialogColours& platform::dialogColours() { return g_dialogColours; }

void AfxSetDialogColors(COLORREF background, COLORREF text) { g_dialogColours = {background, text}; }

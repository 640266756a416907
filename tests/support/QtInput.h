// Real toolkit input for the tests that need a person's keys: a key press delivered to
// the widget that has the focus, travelling up to the dialog as it would.
#pragma once

#include "platform/win32.h"

enum class TestKey { Enter, Escape, Tab };

void pressKey(TestKey key);
HWND focusedWindow();
// The rectangle of a window's widget in its parent's coordinates, as the toolkit shows it.
RECT widgetGeometry(HWND window);

// Real toolkit input for the tests that need a person's keys: a key press delivered to
// the widget that has the focus, travelling up to the dialog as it would.
#pragma once

#include "platform/win32.h"

#include <string>

enum class TestKey { Enter, Escape, Tab };

void pressKey(TestKey key);
// A key press that the window system delivers to a dialog's window, whichever widget
// has the focus.
void pressKeyOnWindow(HWND dialog, TestKey key);
// Text as a person types it, one character at a time, or pastes it with Ctrl+V, into
// the widget that has the focus.
void typeText(const std::string& utf8);
void pasteText(const std::string& utf8);
// Text an input method commits (after pinyin, say) to the widget that has the focus.
void commitInputMethodText(const std::string& utf8);
// Whether an input method may compose text in a window's widget.
bool takesInputMethod(HWND window);
HWND focusedWindow();
// The rectangle of a window's widget in its parent's coordinates, as the toolkit shows it.
RECT widgetGeometry(HWND window);
// The same on the screen.
RECT screenGeometry(HWND window);
// Moves a dialog's window on the screen, as a person dragging it does.
void moveWindowBy(HWND dialog, int dx, int dy);

// How a screen reader reads the layer's windows: the views the layer draws itself, and
// the toolkit's widgets where Qt's own reading does not say what they are.
#pragma once

namespace platform {
struct WindowRecord;
}

namespace platform::qt {

// Once, before any window is shown.
void installAccessibleViews();

// A control without a text of its own (an edit box, a list box) is named by the label
// that comes before it as one reads the dialog: the static text that ends left of it
// on its line, or else the one just above it. Called as the dialog is shown and as a
// label's text changes.
void nameControlsByTheirLabels(const WindowRecord* dialog);

} // namespace platform::qt

// Files dropped on a dialog that accepts them (DragAcceptFiles) reach it as WM_DROPFILES.
#pragma once

class QWidget;

namespace platform::qt {

// Watches drags over a dialog's window, its controls included.
void takeDroppedFiles(QWidget* dialogView);

} // namespace platform::qt

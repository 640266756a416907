// Files dropped on a dialog that accepts them (DragAcceptFiles) reach it as WM_DROPFILES.
#pragma once

class QWidget;

namespace platform::qt {

// Lets a dialog's window take drags, over its controls too.
void takeDroppedFiles(QWidget* dialogView);

} // namespace platform::qt

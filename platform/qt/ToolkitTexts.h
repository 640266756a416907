// The texts the toolkit draws itself (standard buttons, the file dialogs, an edit box's
// menu) in the program's language.
#pragma once

class QFileDialog;
class QMessageBox;
class QString;

namespace platform::qt {

// Installs Qt's own Chinese texts from this folder in place of any earlier ones; false
// when they are not there.
bool useToolkitTranslation(const QString& folder);

// Without the translation, a box and a chooser set the texts a person reads on them.
// A chooser is given its mode first.
void setChineseTexts(QMessageBox& box);
void setChineseTexts(QFileDialog& chooser);

} // namespace platform::qt

// The widgets that show window records. Each is a thin forwarder: what the user does
// goes to the layer as input; what the layer changes comes back through sync().
#pragma once

#include "platform/WindowRecord.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace platform::qt {

// A dialog's window. It has no parent widget: its owner, if any, is known only when it
// is first shown, and ownership goes no further than the window system's.
class DialogView : public QWidget {
public:
    explicit DialogView(WindowRecord* record);
    WindowRecord* record() const { return m_record; }
    // Before the window is shown: its kind, owner, modality, place and size.
    void prepareToShow();
    // Tells the layer where the window really is, which the window manager decides.
    void reportPlace();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    WindowRecord* m_record;
};

class EditView : public QLineEdit {
public:
    EditView(WindowRecord* record, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    WindowRecord* m_record;
};

QWidget* makeButtonView(WindowRecord* record, QWidget* parent);
void applyDialogColours(QWidget* widget, bool systemColours);

} // namespace platform::qt

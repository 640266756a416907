#include "platform/qt/Views.h"

#include "platform/DialogColours.h"
#include "platform/qt/DropTarget.h"
#include "platform/qt/ViewRegistry.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QScrollBar>
#include <QWindow>

namespace platform::qt {

namespace {
QColor colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

// Dialogs, statics and buttons take the dialog colours; edits and lists keep the
// system's window colours.
void applyDialogColours(QWidget* widget, bool systemColours)
{
    QPalette palette = widget->palette();
    if (!systemColours) {
        const DialogColours& colours = dialogColours();
        palette.setColor(QPalette::Window, colour(colours.background));
        palette.setColor(QPalette::Button, colour(colours.background));
        palette.setColor(QPalette::WindowText, colour(colours.text));
        palette.setColor(QPalette::ButtonText, colour(colours.text));
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(!systemColours);
}

DialogView::DialogView(WindowRecord* record) : QWidget(nullptr, Qt::Dialog), m_record(record)
{
    applyDialogColours(this, false);
    takeDroppedFiles(this);
}

// A dialog without an owner, or with WS_EX_APPWINDOW, is a window of its own with its
// own task-bar button; task bars may leave out a dialog that is transient for nothing
// in particular. An owned one stays above its owner and keeps it from input while it
// is shown. Either way: a title, a close box only with WS_SYSMENU, no minimise or
// maximise box, and a fixed size.
void DialogView::prepareToShow()
{
    WindowRecord* owner = m_record->owner;
    bool ownWindow = !owner || (m_record->exStyle & WS_EX_APPWINDOW);
    Qt::WindowFlags flags = (ownWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_record->style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (windowFlags() != flags)
        setWindowFlags(flags);
    setWindowModality(owner ? Qt::ApplicationModal : Qt::NonModal);
    const RECT& r = m_record->rect;
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    setFixedSize(r.right - r.left, r.bottom - r.top);
    QWidget* ownerView = ownWindow ? nullptr : ViewRegistry::widgetFor(owner);
    if (ownerView && ownerView->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(ownerView->windowHandle());
    }
}

void DialogView::reportPlace()
{
    QRect place = geometry();
    viewMoved(handle(m_record), RECT{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()});
}

void DialogView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        reportPlace();
}

void DialogView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        viewDialogKey(handle(m_record), IDCANCEL);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        viewDialogKey(handle(m_record), IDOK);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The window manager's close goes to the dialog as WM_CLOSE; the dialog decides.
void DialogView::closeEvent(QCloseEvent* event)
{
    event->ignore();
    viewCloseRequested(handle(m_record));
}

EditView::EditView(WindowRecord* record, QWidget* parent) : QLineEdit(parent), m_record(record)
{
    setFrame(record->style & WS_BORDER);
    setReadOnly(record->style & ES_READONLY);
    // Digits only: nothing is composed in the box, so an input method has no preedit
    // text to show in it (see inputMethodEvent for what one commits all the same).
    if (record->style & ES_NUMBER)
        setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        viewTextEdited(handle(m_record), text.toStdString());
    });
}

// ES_NUMBER filters typed characters only; pasted text goes in as it is.
void EditView::keyPressEvent(QKeyEvent* event)
{
    QString typed = event->text();
    bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((m_record->style & ES_NUMBER) && !command && !typed.isEmpty() && typed.at(0).isPrint()) {
        for (QChar c : typed)
            if (!isDigit(c)) {
                event->accept();
                return;
            }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Text an input method commits (pinyin, full-width digits) arrives without key
// presses; ES_NUMBER keeps only its digits, as if each character had been typed.
void EditView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!(m_record->style & ES_NUMBER)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString digits;
    for (QChar c : event->commitString())
        if (isDigit(c))
            digits += c;
    QInputMethodEvent filtered;
    filtered.setCommitString(digits, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

QWidget* makeButtonView(WindowRecord* r, QWidget* parent)
{
    QAbstractButton* button;
    switch (r->style & BS_TYPEMASK) {
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);
        button = radio;
        break;
    }
    case BS_AUTOCHECKBOX: button = new QCheckBox(parent); break;
    default: button = new QPushButton(parent); break;
    }
    applyDialogColours(button, false);
    QObject::connect(button, &QAbstractButton::clicked, button, [r, button] {
        HWND hwnd = handle(r);
        viewClicked(hwnd);
        // The layer decides the check state; a radio clicked twice stays checked.
        if (record(hwnd) && button->isCheckable())
            button->setChecked(r->check == BST_CHECKED);
    });
    return button;
}

} // namespace platform::qt

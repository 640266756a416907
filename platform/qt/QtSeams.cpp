// The real message box, file chooser, folder chooser and beep.
#include "platform/Seams.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ToolkitTexts.h"
#include "platform/qt/ViewRegistry.h"
#include "platform/qt/Views.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace platform::qt {

namespace {

QWidget* ownerWidget(HWND owner) { return ViewRegistry::widgetFor(record(owner)); }

QMessageBox::Icon iconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::Warning;
    }
}

// A title bar shows its caption between the window's icon and its buttons: a box as
// narrow as a short text would hide the caption behind them.
void keepCaptionVisible(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    constexpr int iconAndButtons = 160;
    int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + iconAndButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
}

int showMessageBox(const MessageBoxRequest& request)
{
    QMessageBox box(iconFor(request.type), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::Ok, ownerWidget(request.owner));
    // Texts carry paths: a name such as "<b>x.txt" is a name, not markup.
    box.setTextFormat(Qt::PlainText);
    applyDialogColours(&box, false);
    setChineseTexts(box);
    keepCaptionVisible(box);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return IDOK;
}

// The files selected in the dialog's view, in the order it gives them.
QStringList selectedInView(const QFileDialog& dialog)
{
    QStringList files;
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (view && view->selectionModel())
        for (const QModelIndex& row : view->selectionModel()->selectedRows())
            files << row.data(QFileSystemModel::FilePathRole).toString();
    return files;
}

// "~" at the start of a name is the home folder, as in the toolkit's own reading.
QString withHome(const QString& name)
{
    if (name == u'~' || name.startsWith(QLatin1String("~/")))
        return QDir::homePath() + name.mid(1);
    return name;
}

// A name typed in a folder: the file of that name when there is one, whatever its
// characters; otherwise the name read with "~" for the home folder.
QString typedPath(const QDir& folder, const QString& name)
{
    const QString path = folder.absoluteFilePath(name);
    return QFileInfo::exists(path) ? path : folder.absoluteFilePath(withHome(name));
}

// The names of a quoted list, "a" "b", whose names may hold quotes themselves: one ends
// at a quote followed by the next one's opening quote or by the end.
QStringList quotedNames(const QString& list)
{
    QStringList names;
    for (qsizetype start = 1; start < list.size();) {
        qsizetype end = start + 1; // a name has one character at least, which may be a quote
        for (;; ++end) {
            end = list.indexOf(u'"', end);
            if (end < 0)
                break;
            qsizetype next = end + 1;
            while (next < list.size() && list[next].isSpace())
                ++next;
            if (next >= list.size() || list[next] == u'"')
                break;
        }
        if (end < 0)
            break;
        names << list.mid(start, end - start);
        start = list.indexOf(u'"', end + 1) + 1;
        if (start == 0)
            break;
    }
    return names;
}

// What the name box holds. A name of a file in the folder is that file, whatever its
// characters. A quoted list names files in the folder given before its first quote
// (relative to the dialog's folder, or absolute), or else in the dialog's folder: the
// box keeps a folder typed and entered with Enter, and names typed after it are its
// files. Anything else is one name, also one that does not exist yet.
QStringList typedFiles(const QFileDialog& dialog, const QString& typed)
{
    const QDir folder = dialog.directory();
    if (QFileInfo::exists(folder.absoluteFilePath(typed)))
        return {folder.absoluteFilePath(typed)};
    const qsizetype firstQuote = typed.indexOf(u'"');
    const QString list = firstQuote < 0 ? QString() : typed.mid(firstQuote).trimmed();
    if (list.size() < 2 || !list.endsWith(u'"'))
        return {typedPath(folder, typed)};
    const QString prefix = typed.left(firstQuote).trimmed();
    const QDir namesFolder(prefix.isEmpty() ? folder.absolutePath() : typedPath(folder, prefix));
    QStringList files;
    for (const QString& name : quotedNames(list))
        files << typedPath(namesFolder, name);
    return files;
}

// A folder typed into the name box and entered with Enter stays in the box. Written
// there as its full path, it reads as the folder of the names typed after it now that
// the dialog shows it, and a person sees which folder that is.
void showEnteredFolderInFull(QFileDialog& dialog, QLineEdit* nameBox)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return;
    QObject::connect(model, &QFileSystemModel::rootPathChanged, nameBox,
                     [nameBox, shown = dialog.directory().absolutePath()](const QString& entered) mutable {
                         const QString text = nameBox->text();
                         if (!text.isEmpty() && !text.contains(u'"') &&
                             QDir::cleanPath(typedPath(QDir(shown), text)) == QDir::cleanPath(entered))
                             nameBox->setText(entered.endsWith(u'/') ? entered : entered + u'/');
                         shown = entered;
                     });
}

// Any name is accepted, also one typed in that does not exist yet; the views still let
// several files be chosen at once when asked to. (ExistingFiles would refuse a typed
// name that does not exist, and AnyFile alone chooses one file.) The dialog's own
// reading of the name box splits every name at its quotes, so the files are what the
// user selected in the view, unless the user typed into the name box after that.
std::optional<std::vector<std::string>> openFiles(const OpenFileRequest& request)
{
    QFileDialog dialog(ownerWidget(request.owner), QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setChineseTexts(dialog);
    if (request.multiple)
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    std::optional<QString> typed; // what the user last typed, as the box then read
    if (nameBox) {
        // The dialog reads every change of the name box, its own writing of the clicked
        // names included, split at quotes, and selects in the view whatever the pieces
        // name ("hi" for say "hi".txt). Without that reading the view holds what was
        // clicked; the Open button then follows the box here.
        QObject::disconnect(nameBox, &QLineEdit::textChanged, &dialog, nullptr);
        QObject::connect(nameBox, &QLineEdit::textChanged, &dialog, [open](const QString& text) {
            if (open)
                open->setEnabled(!text.isEmpty());
        });
        QObject::connect(nameBox, &QLineEdit::textEdited, &dialog, [&typed](const QString& text) { typed = text; });
        showEnteredFolderInFull(dialog, nameBox);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString box = nameBox ? nameBox->text() : QString();
    QStringList files = selectedInView(dialog);
    if ((typed && *typed == box) || files.isEmpty())
        files = box.isEmpty() ? QStringList() : typedFiles(dialog, box);
    std::vector<std::string> paths;
    for (const QString& path : files) {
        const QByteArray bytes = QFile::encodeName(path);
        paths.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

std::optional<std::string> chooseFolder(const FolderRequest& request)
{
    QFileDialog dialog(ownerWidget(request.owner), QString::fromStdString(request.title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setChineseTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

void installRealSeams()
{
    Seams& s = seams();
    s.messageBox = showMessageBox;
    s.openFiles = openFiles;
    s.chooseFolder = chooseFolder;
    s.beep = [](UINT) { QApplication::beep(); };
}

} // namespace platform::qt

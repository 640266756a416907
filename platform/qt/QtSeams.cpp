// The real message box, file chooser, folder chooser and beep.
#include "platform/Seams.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ToolkitTexts.h"
#include "platform/qt/ViewRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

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
    setChineseTexts(box);
    keepCaptionVisible(box);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return IDOK;
}

// Several names in the name box come quoted, and each counts: the dialog's own
// selection keeps only the names it finds in the folder once one of them exists.
QStringList chosenFiles(const QFileDialog& dialog)
{
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QString typed = nameBox ? nameBox->text() : QString();
    if (!typed.contains(u'"'))
        return dialog.selectedFiles();
    QStringList files;
    const QStringList parts = typed.split(u'"');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            files << dialog.directory().absoluteFilePath(parts[i]);
    return files;
}

// Any name is accepted, also one typed in that does not exist yet; the views still let
// several files be chosen at once when asked to. (ExistingFiles would refuse a typed
// name that does not exist, and AnyFile alone chooses one file.)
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
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : chosenFiles(dialog))
        paths.push_back(path.toStdString());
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

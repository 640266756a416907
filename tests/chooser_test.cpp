// The real choosers, driven offscreen as a person would: names typed in, also ones that
// do not exist yet, several files picked in the view, and a folder.
#include "RunTest.h"

#include "platform/Seams.h"
#include "res/resource.h"

#include <filesystem>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace platform::qt {
void installRealSeams();
}

namespace {

QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QAbstractItemView* shownView(QFileDialog* dialog)
{
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if ((view->objectName() == "listView" || view->objectName() == "treeView") && view->isVisible())
            return view;
    return nullptr;
}

// Typed, so the name box has the focus and the view's selection does not rewrite it.
bool typeName(QFileDialog* dialog, const char* text)
{
    auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!nameBox->hasFocus()) {
        dialog->activateWindow();
        nameBox->setFocus();
        return false;
    }
    nameBox->setText(QString::fromUtf8(text));
    return true;
}

QModelIndex entryNamed(QAbstractItemView* view, const QString& name)
{
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

void clickEntry(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    QPointF at = view->visualRect(index).center();
    QPointF global = view->viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

} // namespace

class ChooserTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        platform::Seams fixture = platform::seams();
        platform::qt::installRealSeams();
        auto realOpenFiles = platform::seams().openFiles;
        auto realChooseFolder = platform::seams().chooseFolder;
        platform::seams() = fixture;
        platform::seams().openFiles = realOpenFiles;
        platform::seams().chooseFolder = realChooseFolder;
        for (const char* name : {"a", "b", "c"})
            writeFile(path(name), name);
        std::filesystem::create_directory(path("c folder"));
    }

    // Clicks a chooser's button; once the chooser shows and lists the folder, acts in it
    // (again on later ticks while act says it is not done) and presses its Open button.
    void chooseWith(const std::function<bool(QFileDialog*)>& act, int button = IDC_SELECT_FILES)
    {
        bool acted = false;
        int ticks = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog* dialog = shownFileDialog();
            if (acted || !dialog)
                return;
            // The chooser opens where the last one was left, which an earlier test removed.
            const QString folder = QString::fromStdString(path(""));
            if (dialog->directory() != QDir(folder))
                dialog->setDirectory(folder);
            QAbstractItemView* view = shownView(dialog);
            if (++ticks > 2000) {
                ADD_FAILURE() << "the chooser never listed the folder";
                dialog->reject();
                return;
            }
            if (!view || !entryNamed(view, "c folder").isValid() || !act(dialog))
                return;
            acted = true;
            QPushButton* open = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
            EXPECT_TRUE(open->isEnabled());
            if (open->isEnabled())
                open->click();
            else
                dialog->reject();
        });
        poll.start();
        click(button);
        EXPECT_TRUE(acted);
    }
};

TEST_F(ChooserTest, TypedNamesAreTakenAlsoWhenTheyDoNotExist)
{
    struct Row {
        const char* typed;
        std::vector<std::string> expected;
    } rows[] = {
        {"not there yet", {path("not there yet")}},
        {"\"b\" \"missing\"", {path("b"), path("missing")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        chooseWith([&](QFileDialog* dialog) { return typeName(dialog, row.typed); });
        EXPECT_EQ(targetEntries(), row.expected);
        EXPECT_EQ(g_itemCount, static_cast<int>(row.expected.size()));
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ChooserTest, SeveralFilesArePickedInTheView)
{
    chooseWith([&](QFileDialog* dialog) {
        QAbstractItemView* view = shownView(dialog);
        clickEntry(view, entryNamed(view, "a"), Qt::NoModifier);
        clickEntry(view, entryNamed(view, "c"), Qt::ControlModifier);
        return true;
    });
    EXPECT_EQ(targetEntries(), (std::vector<std::string>{path("a"), path("c")}));
    EXPECT_EQ(g_itemCount, 2);
}

TEST_F(ChooserTest, AFolderIsChosenInTheFolderBrowser)
{
    chooseWith([&](QFileDialog* dialog) { return typeName(dialog, "c folder"); }, IDC_SELECT_FOLDER);
    EXPECT_EQ(targetEntries(), std::vector<std::string>{path("c folder")});
    EXPECT_STREQ(g_folderPath, path("c folder").c_str());
    EXPECT_EQ(g_targetKind, TARGET_FOLDER);
}

// The real choosers, driven offscreen as a person would: names typed in, also ones that
// do not exist yet, files picked in the view whatever their names hold, and a folder.
#include "Expected.h"
#include "QtInput.h"
#include "Rows.h"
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

// Typed key by key into the name box, once it has the focus (so the view's selection
// does not rewrite it).
bool typeName(QFileDialog* dialog, const std::string& text)
{
    auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!nameBox->hasFocus()) {
        dialog->activateWindow();
        nameBox->setFocus();
        return false;
    }
    nameBox->clear();
    typeText(text);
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

// Names a person may give files; the dialog's own reading of its name box would split
// the first at its quotes and name "hi".
const std::string kOddNames[] = {"say \"hi\".txt", " blanks at both ends ", "-leading dash", "line\nbreak", "!#%", "\""};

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
        for (const char* name : {"a", "b", "c", "hi"})
            writeFile(path(name), name);
        for (const std::string& name : kOddNames)
            writeFile(path(name), name);
        std::filesystem::create_directory(path("c folder"));
        // Also in the folder the chooser opens in: a list read in the wrong folder names it.
        writeFile(path("c folder/a"), "in c folder");
    }

    // Clicks a chooser's button; once the chooser shows and lists the folder, acts in it
    // (again on later ticks while act says it is not done, wherever it has gone then) and
    // presses its Open button.
    void chooseWith(const std::function<bool(QFileDialog*)>& act, int button = IDC_SELECT_FILES)
    {
        bool acted = false;
        bool listed = false;
        int ticks = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog* dialog = shownFileDialog();
            if (acted || !dialog)
                return;
            // The chooser opens where the last one was left, which an earlier test removed.
            const QString folder = QString::fromStdString(path(""));
            if (!listed && dialog->directory() != QDir(folder))
                dialog->setDirectory(folder);
            QAbstractItemView* view = shownView(dialog);
            if (++ticks > 2000) {
                ADD_FAILURE() << "the chooser never listed the folder";
                dialog->reject();
                return;
            }
            if (!listed && (!view || !entryNamed(view, "c folder").isValid()))
                return;
            listed = true;
            if (!act(dialog))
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

// Typed as a person types: first a folder and Enter when `entered` is given (the
// chooser goes there and keeps the folder in its name box), then `typed` after whatever
// the box holds. {dir} stands for the test's folder.
struct Typed {
    const char* name;
    std::string entered;
    std::string typed;
    std::vector<std::string> expected; // in the test's folder
};
using TypedNames = RowsOf<ChooserTest, Typed>;

TEST_P(TypedNames, AreTheFilesChosen)
{
    const Typed& row = GetParam();
    auto withFolder = [&](std::string text) {
        if (size_t at = text.find("{dir}"); at != std::string::npos)
            text.replace(at, 5, path("").substr(0, path("").size() - 1));
        return text;
    };
    bool entered = row.entered.empty();
    chooseWith([&](QFileDialog* dialog) {
        if (!entered) {
            if (!typeName(dialog, withFolder(row.entered)))
                return false;
            pressKey(TestKey::Enter);
            entered = true;
            return false;
        }
        if (row.entered.empty())
            return typeName(dialog, withFolder(row.typed));
        if (dialog->directory() != QDir(QString::fromStdString(path("c folder"))))
            return false;
        // The box shows the folder in full, and what is typed next goes after it.
        auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
        EXPECT_EQ(nameBox->text().toStdString(), path("c folder/"));
        typeText(withFolder(row.typed));
        return true;
    });
    std::vector<std::string> expected;
    for (const std::string& name : row.expected)
        expected.push_back(path(name));
    EXPECT_EQ(targetEntries(), expected);
    EXPECT_EQ(g_itemCount, static_cast<int>(expected.size()));
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, TypedNames,
    ::testing::Values(Typed{"a name not there yet", "", "not there yet", {"not there yet"}},
                      Typed{"a quoted list", "", "\"b\" \"missing\"", {"b", "missing"}},
                      Typed{"a quoted list between blanks", "", "  \"a\"  \"b\"  ", {"a", "b"}},
                      Typed{"a folder entered, then a quoted list", "c folder", "\"a\" \"missing\"", {"c folder/a", "c folder/missing"}},
                      Typed{"a full folder entered, then a quoted list", "{dir}/c folder", "\"a\" \"b\"", {"c folder/a", "c folder/b"}},
                      Typed{"a full folder and a quoted list", "", "{dir}/c folder/\"a\" \"b\"", {"c folder/a", "c folder/b"}},
                      Typed{"a folder and a quoted list", "", "c folder/\"a\" \"b\"", {"c folder/a", "c folder/b"}},
                      Typed{"a name with quotes", "", kOddNames[0], {kOddNames[0]}},
                      Typed{"a name with quotes not there yet", "", "not \"here\".txt", {"not \"here\".txt"}},
                      Typed{"a name with blanks at both ends", "", kOddNames[1], {kOddNames[1]}},
                      Typed{"a quoted list of names with quotes", "", "\"say \"hi\".txt\" \"\"\"", {kOddNames[0], "\""}}),
    RowName());

// What is clicked in the view is what is chosen, byte for byte, whatever the name box
// shows for it.
struct Clicked {
    const char* name;
    std::string file;
};
using AFileClickedInTheView = RowsOf<ChooserTest, Clicked>;

TEST_P(AFileClickedInTheView, IsTheTarget)
{
    const std::string& file = GetParam().file;
    chooseWith([&](QFileDialog* dialog) {
        QAbstractItemView* view = shownView(dialog);
        QModelIndex entry = entryNamed(view, QString::fromStdString(file));
        if (!entry.isValid())
            return false;
        clickEntry(view, entry, Qt::NoModifier);
        return true;
    });
    EXPECT_EQ(targetEntries(), std::vector<std::string>{path(file)});
    EXPECT_EQ(g_itemCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Chooser, AFileClickedInTheView,
                         ::testing::Values(Clicked{"quotes", kOddNames[0]}, Clicked{"blanks at both ends", kOddNames[1]},
                                           Clicked{"a leading dash", kOddNames[2]}, Clicked{"a line break", kOddNames[3]},
                                           Clicked{"only punctuation", kOddNames[4]}, Clicked{"only a quote", kOddNames[5]}),
                         RowName());

// Two such names at once, in the order they were clicked, and a run flips exactly those.
TEST_F(ChooserTest, FilesClickedTogetherAreTheTargetsAndTheRunFlipsOnlyThem)
{
    chooseWith([&](QFileDialog* dialog) {
        QAbstractItemView* view = shownView(dialog);
        clickEntry(view, entryNamed(view, QString::fromStdString(kOddNames[2])), Qt::NoModifier);
        clickEntry(view, entryNamed(view, QString::fromStdString(kOddNames[0])), Qt::ControlModifier);
        return true;
    });
    EXPECT_EQ(targetEntries(), (std::vector<std::string>{path(kOddNames[2]), path(kOddNames[0])}));
    EXPECT_EQ(g_itemCount, 2);

    setRounds("1");
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"完成"});
    EXPECT_EQ(readFile(path(kOddNames[0])), shifted(kOddNames[0], 1));
    EXPECT_EQ(readFile(path(kOddNames[2])), shifted(kOddNames[2], 1));
    EXPECT_EQ(readFile(path("hi")), "hi");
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

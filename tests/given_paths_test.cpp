// Paths handed to flip from outside its choosers: named on its command line (a file
// manager's Open With) or dropped on the main dialog through the real toolkit. Either
// way the targets, the log, the boxes and the beep must be exactly what the chooser
// leaves for the same choice.
#include "QtInput.h"
#include "RunTest.h"

#include "platform/ApplicationHost.h"
#include "platform/DroppedFiles.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"
#include "res/resource.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Everything a choice leaves: what the next run reads, and what the person saw and heard.
struct Outcome {
    // kind and count are the globals g_targetKind and g_itemCount as outcome() reads them; targets
    // are the target list's entries and lines the message list's lines.
    int kind;
    int count;
    std::vector<std::string> targets;
    // Both paths are copied out as strings, so a later restart, which clears the globals, leaves
    // an Outcome already captured unchanged.
    std::string selectedPath;
    std::string folderPath;
    std::vector<std::string> lines;
    // boxes and beeps hold only what came after the last restart, because restart clears both once
    // the dialog is open.
    std::vector<std::string> boxes;
    int beeps;
    // Defaulted memberwise equality lets one EXPECT_EQ compare every field at once; the PrintTo
    // below makes a failed comparison print every field too.
    bool operator==(const Outcome&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it in failure messages, printing
// each list in braces with every item quoted.
void PrintTo(const Outcome& o, std::ostream* out)
{
    auto list = [&](const char* name, const std::vector<std::string>& items) {
        *out << " " << name << "{";
        for (const std::string& item : items)
            *out << "\"" << item << "\" ";
        *out << "}";
    };
    *out << "kind " << o.kind << " count " << o.count;
    list("targets", o.targets);
    *out << " selected \"" << o.selectedPath << "\" folder \"" << o.folderPath << "\"";
    list("lines", o.lines);
    list("boxes", o.boxes);
    *out << " beeps " << o.beeps;
}

// Files and Folder hand the case's paths to the matching chooser; CancelledFiles clicks the file
// chooser with nothing set to choose; None reads the outcome without clicking anything.
enum class Chooser { Files, Folder, CancelledFiles, None };

struct Case {
    const char* name;
    std::vector<std::string> paths; // in the test's folder; "./" and names alone are relative
    Chooser chooser;                // how the same choice is made with a chooser
    // kind and count are what both ways must leave. For example, a folder and a file together end
    // as TARGET_FILES with count 0, the same as the file chooser with nothing chosen.
    int kind;
    int count;
};

// Five levels of 200 'd' characters joined by '/' make 1004 characters, so this folder is longer
// than the folder buffer the case is named for, while each level stays at 200 bytes.
const std::string kDeep = [] {
    std::string path;
    for (int i = 0; i < 5; ++i)
        path += (i ? "/" : "") + std::string(200, 'd');
    return path;
}();

// Each case runs both ways through Combine below. The first case mixes a './' prefix, a bare name
// and a file that does not exist, and its count is still 3.
const Case kCases[] = {
    {"files, one of them not there", {"./一 号.bin", "not there.txt", "folder/inner.txt"}, Chooser::Files, TARGET_FILES, 3},
    {"one folder", {"folder"}, Chooser::Folder, TARGET_FOLDER, 1},
    {"a folder too long for the folder buffer", {kDeep}, Chooser::Folder, TARGET_FOLDER, 1},
    {"a folder and a file", {"folder", "一 号.bin"}, Chooser::CancelledFiles, TARGET_FILES, 0},
    {"two folders", {"folder", "other"}, Chooser::CancelledFiles, TARGET_FILES, 0},
};

enum class Way { CommandLine, Drop };

// This names a case by its own text in test output, where gtest would otherwise dump the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
void PrintTo(Way way, std::ostream* out) { *out << (way == Way::CommandLine ? "command line" : "drop"); }

class GivenPathsTest : public RunTest {
protected:
    // Builds the tree every case draws on: a file whose name has a blank and non-ASCII characters,
    // a folder holding one file, an empty second folder and the deep folder. 'not there.txt' is
    // never created, so one listed target is missing.
    void SetUp() override
    {
        RunTest::SetUp();
        writeFile(path("一 号.bin"), "ABC");
        fs::create_directories(path("folder"));
        writeFile(path("folder/inner.txt"), "x");
        fs::create_directories(path("other"));
        fs::create_directories(path(kDeep));
    }

    // Clears the command line that restart set, so a later test that opens the dialog does not
    // read this test's arguments.
    void TearDown() override
    {
        platform::setCommandLine({});
        RunTest::TearDown();
    }

    // Maps a given path to the absolute one the chooser would report: './folder' and 'folder' both
    // become path("folder").
    std::string full(const std::string& given) const { return path(given.starts_with("./") ? given.substr(2) : given); }

    // A fresh start, as the program's own would be, with nothing chosen before.
    void restart(const std::vector<std::string>& arguments)
    {
        // The dialog is closed and the globals reset before setCommandLine and openDialog, so
        // nothing from an earlier choice mixes into this one.
        closeDialog();
        g_targetKind = TARGET_FILES;
        g_itemCount = 0;
        g_selectedPath = "";
        g_folderPath[0] = '\0';
        platform::setCommandLine(arguments);
        openDialog();
        // These are cleared after openDialog, yet the command-line test below still sees its box
        // and beep, so those effects arrive only when outcome() processes events.
        boxes.clear();
        beeps = 0;
    }

    Outcome outcome()
    {
        // Processing pending events first lets posted handling of a drop or command line finish
        // before the globals are read.
        platform::ApplicationHost::processEvents();
        return {g_targetKind, g_itemCount, targetEntries(), g_selectedPath.str(), g_folderPath, messageLines(), boxTexts(), beeps};
    }

    // Makes the same choice from a fresh start through the dialog's own chooser button. The result
    // is the reference that each given-path outcome must equal.
    Outcome chosenWithTheChooser(const Case& c)
    {
        restart({});
        std::vector<std::string> paths;
        for (const std::string& given : c.paths)
            paths.push_back(full(given));
        switch (c.chooser) {
        case Chooser::Files: filesToChoose = paths; break;
        case Chooser::Folder: folderToChoose = paths.front(); break;
        // An empty filesToChoose makes the file chooser return nothing. A folder mixed with files,
        // and two folders, must leave the same result.
        case Chooser::CancelledFiles: filesToChoose.reset(); break;
        case Chooser::None: return outcome();
        }
        // Folder choices click the folder button; every other chooser, including the one with
        // nothing chosen, clicks the file button.
        click(c.chooser == Chooser::Folder ? IDC_SELECT_FOLDER : IDC_SELECT_FILES);
        return outcome();
    }

    QWidget* dialogView() { return platform::qt::ViewRegistry::widgetFor(platform::record(dialog().m_hWnd)); }

    // Returns the centre of a control in the coordinates widgetGeometry reports. For example, a
    // control spanning 10..50 across and 20..40 down gives (30, 30).
    QPoint centreOf(int id)
    {
        RECT r = widgetGeometry(::GetDlgItem(dialog().m_hWnd, id));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // A drag that enters the dialog's window at a point, moves there and drops, as the
    // window system reports one; the toolkit finds the widget under the point. Returns
    // the action the drop was taken with, IgnoreAction when it was refused.
    Qt::DropAction drop(const std::vector<QUrl>& urls, QPoint at, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        // The events go to the top-level QWindow, not to a widget, so the toolkit's own routing
        // picks the widget under the point.
        QWindow* window = dialogView()->windowHandle();
        // The mime data lives on the stack. It is valid throughout because sendEvent handles each
        // event before it returns.
        QMimeData data;
        data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
        // Enter and move come before the drop, in the order a window system sends them, so the
        // toolkit's drag handling sees a whole sequence.
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        // The accepted action is returned, not just acceptance, so callers can tell a copy from a
        // link or a move.
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }

    // Turns local paths into file URLs. QUrl percent-encodes blanks and non-ASCII characters, and
    // the dialog must recover the same absolute path the chooser gives.
    static std::vector<QUrl> urlsOf(const std::vector<std::string>& paths)
    {
        std::vector<QUrl> urls;
        for (const std::string& p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
        return urls;
    }
};

// The parameter is a tuple of case and way so that Combine can build the full cross product.
class GivenPathsCaseTest : public GivenPathsTest, public ::testing::WithParamInterface<std::tuple<Case, Way>> {};

TEST_P(GivenPathsCaseTest, ChooseAsTheChooserWould)
{
    const auto& [c, way] = GetParam();
    Outcome given;
    // The command line gets the paths as written, './' and bare names included, so the dialog
    // itself must resolve them as relative paths; the drop side carries absolute paths.
    if (way == Way::CommandLine) {
        restart(c.paths);
        given = outcome();
    } else {
        restart({});
        std::vector<std::string> paths;
        for (const std::string& p : c.paths)
            paths.push_back(full(p));
        // A refused or moved drop would leave nothing worth comparing, so the test stops unless
        // the drop was taken as a copy.
        ASSERT_EQ(drop(urlsOf(paths), centreOf(IDC_TARGETS)), Qt::CopyAction);
        given = outcome();
    }
    // Kind and count are checked on their own, so a wrong result is caught even when the chooser
    // run agrees with it.
    EXPECT_EQ(given.kind, c.kind);
    EXPECT_EQ(given.count, c.count);
    EXPECT_EQ(given, chosenWithTheChooser(c));
}

// Each test name joins the way and the case name, with every character that is not a letter or
// digit turned into '_'. For example, 'one folder' by drop gives Drop_one_folder. The cast to
// unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(, GivenPathsCaseTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Way::CommandLine, Way::Drop)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<1>(info.param) == Way::CommandLine ? "CommandLine_" : "Drop_") +
                                                std::get<0>(info.param).name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(GivenPathsTest, FilesChosenThisWayAreLoggedAndListedInTheirOrder)
{
    restart({"./一 号.bin", "not there.txt"});
    Outcome given = outcome();
    // Targets keep the order of the arguments, while the expected log has the opening line, then
    // the missing file, then the present one.
    EXPECT_EQ(given.targets, (std::vector<std::string>{path("一 号.bin"), path("not there.txt")}));
    EXPECT_EQ(given.lines, (std::vector<std::string>{"按下\"前翻\"或者\"后翻\"开始运行,直至完成前切勿中断!", path("not there.txt"), path("一 号.bin")}));
    EXPECT_EQ(given.beeps, 1);

    // The second restart starts clean, so its only box comes from giving two folders.
    restart({"folder", "other"});
    EXPECT_EQ(outcome().boxes, std::vector<std::string>{"你没有选择文件"});
}

TEST_F(GivenPathsTest, WithoutArgumentsNothingIsChosen)
{
    restart({});
    Outcome fresh = outcome();
    EXPECT_EQ(fresh.kind, TARGET_FILES);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_TRUE(fresh.lines.empty());
    EXPECT_TRUE(fresh.boxes.empty());
    EXPECT_EQ(fresh.beeps, 0);
}

// Wherever the files are let go over the dialog, its controls included, the dialog takes
// them, and it copies: a source told its files were moved would delete them.
TEST_F(GivenPathsTest, ADropAnywhereOnTheDialogTakesTheFilesWithoutMovingThem)
{
    // The points cover three kinds of control plus the dialog's own surface at (2, 2), so no child
    // can swallow the drop or take it differently.
    const std::pair<const char*, QPoint> places[] = {
        {"the target list", centreOf(IDC_TARGETS)},
        {"the rounds box", centreOf(IDC_ROUNDS)},
        {"a button", centreOf(IDC_FORWARD)},
        {"the dialog itself", QPoint(2, 2)},
    };
    for (const auto& [name, at] : places) {
        SCOPED_TRACE(name);
        restart({});
        EXPECT_EQ(drop(urlsOf({path("一 号.bin")}), at), Qt::CopyAction);
        EXPECT_EQ(outcome().targets, std::vector<std::string>{path("一 号.bin")});
        // The rounds box stays empty, so a drop over it is not taken as text typed into the edit.
        EXPECT_EQ(controlText(IDC_ROUNDS), "");
    }
    restart({});
    // Offered link or move, the drop is taken as link and never as move.
    EXPECT_EQ(drop(urlsOf({path("一 号.bin")}), centreOf(IDC_TARGETS), Qt::LinkAction | Qt::MoveAction), Qt::LinkAction);
}

TEST_F(GivenPathsTest, WhatIsNotALocalFileOrCanOnlyBeMovedIsNotTaken)
{
    const struct {
        const char* name;
        std::vector<QUrl> urls;
        Qt::DropActions offered;
    } refusals[] = {
        {"a web address", {QUrl("https://example.com/a.txt")}, Qt::CopyAction},
        {"another machine's file", {QUrl("file://elsewhere/a.txt")}, Qt::CopyAction},
        {"files the source only moves", urlsOf({path("一 号.bin")}), Qt::MoveAction},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        restart({});
        // A refused drop must leave no trace: no count, no log line and no beep.
        EXPECT_EQ(drop(r.urls, centreOf(IDC_TARGETS), r.offered), Qt::IgnoreAction);
        Outcome after = outcome();
        EXPECT_EQ(after.count, 0);
        EXPECT_TRUE(after.lines.empty());
        EXPECT_EQ(after.beeps, 0);
    }
}

// The choosers are locked while a run works; so is a drop, refused with a beep.
TEST_F(GivenPathsTest, ADropWhileARunWorksChangesNothing)
{
    writeFile(path("b.bin"), "abc");
    setTargets({path("b.bin")}, TARGET_FILES);
    setRounds("5");
    int beepsDuringRun = -1;
    std::vector<std::string> targetsDuringRun;
    // beepsDuringRun starts at -1, so only the first box the run shows triggers the drop, and
    // later boxes return at once.
    onBox = [&](const RecordedBox&) {
        if (beepsDuringRun >= 0)
            return;
        int before = beeps;
        drop(urlsOf({path("一 号.bin")}), centreOf(IDC_TARGETS));
        // Events are processed here so the drop's handling and any beep happen before the beeps
        // are counted again.
        platform::ApplicationHost::processEvents();
        beepsDuringRun = beeps - before;
        targetsDuringRun = targetEntries();
    };
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(beepsDuringRun, 1);
    EXPECT_EQ(targetsDuringRun, std::vector<std::string>{path("b.bin")});
    // The count is still 1 after the run, so the refused drop was not added once the run ended.
    EXPECT_EQ(g_itemCount, 1);
}

} // namespace

/*
 * Tests the dialog's commands by clicking its buttons on a RunTest fixture whose seams (openFiles,
 * chooseFolder, launch) are swapped for lambdas that record each request and the globals seen
 * while a chooser is open. Each test then checks the target globals g_targetKind, g_itemCount and
 * g_targetList, the message list read newest first, the log text, message boxes and beeps.
 * Quitting runs in a child process, so it can end for real. A last test drives the real
 * spawnProgram to check that it returns at once and reports the program's end later through the UI
 * event loop.
 */
#include "ChildRun.h"
#include "Expected.h"
#include "Rows.h"
#include "RunTest.h"

#include "platform/ApplicationHost.h"
#include "platform/Backend.h"
#include "platform/Seams.h"
#include "res/Contact.h"
#include "res/resource.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>


namespace platform {
// Declared here so LauncherTest can reach the real launcher; the test passes both a callback and
// nullptr as `ended`.
bool spawnProgram(const std::vector<std::string>& argv, std::function<void(bool succeeded)> ended);
}

namespace {

// The prompt that heads the message list and becomes the log text after a choice.
const char kRunPrompt[] = "按下\"前翻\"或者\"后翻\"开始运行,直至完成前切勿中断!";


} // namespace

class CommandsTest : public RunTest {
protected:
    // Reads a control's check state through BM_GETCHECK, giving BST_CHECKED or BST_UNCHECKED as an
    // int.
    int checkOf(int id) { return static_cast<int>(SendMessageA(GetDlgItem(dialog().m_hWnd, id), BM_GETCHECK, 0, 0)); }
};


TEST_F(CommandsTest, ChosenFilesAreListedInOrderAndLoggedNewestFirst)
{
    // Starting from a folder target shows that choosing files switches the kind and empties the
    // list.
    setTargets({"/earlier/folder"}, TARGET_FOLDER);
    std::vector<platform::OpenFileRequest> requests;
    std::vector<int> stateWhileOpen;
    platform::seams().openFiles = [&](const platform::OpenFileRequest& request) {
        requests.push_back(request);
        // Captured inside the chooser, so it shows the state the dialog sets before the chooser
        // returns.
        stateWhileOpen = {g_targetKind, g_itemCount, g_targetList.GetCount()};
        return std::optional<std::vector<std::string>>({"/d/a", "/d/b", "/d/c"});
    };
    // The exchange brings the check box in line with the member.
    dialog().m_includeSubfolders = 0;
    click(IDC_SELECT_FILES);

    // Already files, with count and list at zero, while the chooser is still open.
    EXPECT_EQ(stateWhileOpen, (std::vector<int>{TARGET_FILES, 0, 0}));
    // Unchecked because the member was set to 0 before the click.
    EXPECT_EQ(checkOf(IDC_SUBFOLDERS), BST_UNCHECKED);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "选择要处理文件");
    EXPECT_TRUE(requests[0].multiple);
    EXPECT_EQ(requests[0].owner, dialog().m_hWnd);
    EXPECT_EQ(g_targetKind, TARGET_FILES);
    EXPECT_EQ(g_itemCount, 3);
    EXPECT_EQ(targetEntries(), (std::vector<std::string>{"/d/a", "/d/b", "/d/c"}));
    // The last of the chosen files becomes the selected path.
    EXPECT_EQ(g_selectedPath.str(), "/d/c");
    // Newest first: the prompt was logged last, after c, b and a, which were logged in the order
    // chosen.
    EXPECT_EQ(messageLines(), (std::vector<std::string>{kRunPrompt, "/d/c", "/d/b", "/d/a"}));
    EXPECT_EQ(dialog().m_logText.str(), kRunPrompt);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(beeps, 1);
}

// 300 names of about 60 characters each, to check that a large selection comes back whole and in
// order.
TEST_F(CommandsTest, ASelectionOfAnySizeIsTakenWhole)
{
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(path("a file with a rather long name, number " + std::to_string(i)));
    filesToChoose = many;
    click(IDC_SELECT_FILES);
    EXPECT_EQ(g_itemCount, 300);
    EXPECT_EQ(targetEntries(), many);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, CancelledFileChooserEmptiesTheTargetsAfterAFolder)
{
    folderToChoose = path("");
    click(IDC_SELECT_FOLDER);
    // The folder choice leaves exactly one entry, so the cancel has something to clear.
    ASSERT_EQ(targetEntries().size(), 1u);

    // nullopt stands for a cancelled chooser.
    filesToChoose = std::nullopt;
    click(IDC_SELECT_FILES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "你没有选择文件");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(targetEntries().empty());
    // Even when cancelled, the kind becomes files, with a count of zero.
    EXPECT_EQ(g_targetKind, TARGET_FILES);
    EXPECT_EQ(g_itemCount, 0);
    ASSERT_FALSE(messageLines().empty());
    EXPECT_EQ(messageLines().front(), kRunPrompt);
    // One beep for the folder choice and one for the cancelled file choice.
    EXPECT_EQ(beeps, 2);
}

struct ChosenFolder {
    const char* name;
    const char* chosen; // in the test's folder unless absolute
};
using ChosenFolderIsTheOneTarget = RowsOf<CommandsTest, ChosenFolder>;

TEST_P(ChosenFolderIsTheOneTarget, ListedAndLogged)
{
    // Absolute rows are used as they are, others are put under the test's folder: "/" stays "/",
    // "tree" becomes path("tree").
    const std::string chosen = GetParam().chosen[0] == '/' ? GetParam().chosen : path(GetParam().chosen);
    setTargets({"/d/a", "/d/b"}, TARGET_FILES);
    std::vector<platform::FolderRequest> requests;
    std::vector<int> stateWhileOpen;
    platform::seams().chooseFolder = [&](const platform::FolderRequest& request) {
        requests.push_back(request);
        stateWhileOpen = {g_targetKind, g_itemCount, g_targetList.GetCount()};
        return std::optional<std::string>(chosen);
    };
    click(IDC_SELECT_FOLDER);
    // While the folder chooser is open the kind is already folder with a count of 1, yet the list
    // holds no entry.
    EXPECT_EQ(stateWhileOpen, (std::vector<int>{TARGET_FOLDER, 1, 0}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "选择要处理的文件夹");
    EXPECT_EQ(requests[0].owner, dialog().m_hWnd);
    EXPECT_EQ(g_targetKind, TARGET_FOLDER);
    EXPECT_EQ(g_itemCount, 1);
    EXPECT_EQ(targetEntries(), std::vector<std::string>{chosen});
    EXPECT_STREQ(g_folderPath, chosen.c_str());
    ASSERT_GE(messageLines().size(), 2u);
    EXPECT_EQ(messageLines()[0], kRunPrompt);
    EXPECT_EQ(messageLines()[1], chosen);
    EXPECT_EQ(beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChosenFolderIsTheOneTarget,
                         ::testing::Values(ChosenFolder{"a folder", "tree"}, ChosenFolder{"the root", "/"}), RowName());

// Cancelling, and a path too long for the folder buffer, leave the kind and count of
// a folder over an empty list, silently; the empty entry stops a run at its input check.
struct UnusableFolder {
    const char* name;
    std::optional<std::string> chosen;
};
using FolderChooserWithoutAUsablePath = RowsOf<CommandsTest, UnusableFolder>;

TEST_P(FolderChooserWithoutAUsablePath, ClearsTheFilesSilently)
{
    const UnusableFolder& row = GetParam();
    // Two files are chosen first, and the lines and beeps are taken as the baseline, so any output
    // from the folder step would show.
    filesToChoose = std::vector<std::string>{path("a"), path("b")};
    click(IDC_SELECT_FILES);
    const auto linesBefore = messageLines();
    beeps = 0;

    folderToChoose = row.chosen;
    const std::string startDir = g_startDir;
    click(IDC_SELECT_FOLDER);
    // Only a returned path is checked against the emptied folder buffer; a cancel leaves the
    // buffer unchecked.
    if (row.chosen) {
        EXPECT_STREQ(g_folderPath, "");
    }
    EXPECT_EQ(g_startDir, startDir);
    EXPECT_TRUE(targetEntries().empty());
    EXPECT_EQ(g_targetKind, TARGET_FOLDER);
    // A count of 1 over an empty list: the one entry read back below is empty.
    EXPECT_EQ(g_itemCount, 1);
    EXPECT_EQ(messageLines(), linesBefore);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(boxes.empty());
    // Seeded with text, so an empty result proves GetText overwrote it.
    CString first("not empty");
    g_targetList.GetText(0, first);
    EXPECT_TRUE(first.IsEmpty());

    // The empty entry makes a run stop at the input check with its message box.
    setRounds("5");
    ASSERT_TRUE(run(IDC_FORWARD));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "检查输入文件名及圈数");
}

// Cancelling, and a path too long for the folder buffer, leave the kind and count of
// a folder over an empty list, silently; the empty entry stops a run at its input check.
INSTANTIATE_TEST_SUITE_P(Commands, FolderChooserWithoutAUsablePath,
                         ::testing::Values(UnusableFolder{"cancelled", std::nullopt},
                                           UnusableFolder{"a path longer than the folder buffer",
                                                          "/" + std::string(sizeof g_folderPath + 20, 'x')}),
                         RowName());

// `id` is the radio clicked twice, `otherId` the one clicked first, `mode` the mode expected and
// `line` the line logged each time.
struct ModeRadio {
    const char* name;
    int id;
    int otherId;
    FlipMode mode;
    const char* line;
};
using AModeRadioClickedTwice = RowsOf<CommandsTest, ModeRadio>;

TEST_P(AModeRadioClickedTwice, SetsItsModeAndLogsTwice)
{
    const ModeRadio& row = GetParam();
    // Starting from the other mode makes sure the clicks have to change it.
    g_flipMode = row.mode == FLIP_MODE_DEFAULT ? FLIP_MODE_ENHANCED : FLIP_MODE_DEFAULT;
    click(row.otherId);
    click(row.id);
    click(row.id);
    EXPECT_EQ(g_flipMode, row.mode);
    ASSERT_GE(messageLines().size(), 2u);
    // Both clicks on the same radio log its line, so the two newest lines match.
    EXPECT_EQ(messageLines()[0], row.line);
    EXPECT_EQ(messageLines()[1], row.line);
    EXPECT_EQ(checkOf(row.id), BST_CHECKED);
    EXPECT_EQ(checkOf(row.otherId), BST_UNCHECKED);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AModeRadioClickedTwice,
    ::testing::Values(ModeRadio{"enhanced", IDC_MODE_ENHANCED, IDC_MODE_DEFAULT, FLIP_MODE_ENHANCED, "针对二进制文件方式以增强方式加解密,鸡肋!!"},
                      ModeRadio{"default", IDC_MODE_DEFAULT, IDC_MODE_ENHANCED, FLIP_MODE_DEFAULT, "以内置默认方式进行加解密"}),
    RowName());

TEST_F(CommandsTest, TheSubfolderBoxClickedTwiceComesBackToItsOldValue)
{
    // The fixture starts with subfolders included.
    ASSERT_EQ(dialog().m_includeSubfolders, 1);
    click(IDC_SUBFOLDERS);
    EXPECT_EQ(dialog().m_includeSubfolders, 0);
    EXPECT_EQ(checkOf(IDC_SUBFOLDERS), BST_UNCHECKED);
    click(IDC_SUBFOLDERS);
    EXPECT_EQ(dialog().m_includeSubfolders, 1);
    EXPECT_EQ(checkOf(IDC_SUBFOLDERS), BST_CHECKED);
    // Toggling the box logs nothing.
    EXPECT_TRUE(messageLines().empty());

    // A value of 2 still becomes 1 on a click, not 0.
    dialog().m_includeSubfolders = 2;
    click(IDC_SUBFOLDERS);
    EXPECT_EQ(dialog().m_includeSubfolders, 1);
}

TEST_F(CommandsTest, BasicInfoLogsTheHelpLine)
{
    const char line[] = "你好,这是Zarvo增强再加0.4版.以前翻或后翻方法进行加密,以逆向翻进行解密.";
    click(IDC_BASIC_INFO);
    // The help line is the only message and also becomes the log text.
    EXPECT_EQ(messageLines(), std::vector<std::string>{line});
    EXPECT_EQ(dialog().m_logText.str(), line);
}

// The mail program starts and the click returns; only a program that cannot be started,
// or ends with a failure status (reported from another thread), brings the details.
enum class Outcome { Succeeds, CannotStart, Fails };
struct Contact {
    const char* name;
    // Chooses whether XDG_STATE_HOME points at a folder that can be made or at a plain file, which
    // blocks the state directory.
    bool stateDirUsable;
    Outcome outcome;
};
using ContactStartsTheMailProgram = RowsOf<CommandsTest, Contact>;

TEST_P(ContactStartsTheMailProgram, OrShowsTheDetails)
{
    const Contact& row = GetParam();
    // The box shown when the mail program cannot start or ends with a failure.
    const std::string details = "电子邮件: " FLIP_CONTACT_EMAIL "\nQQ:" FLIP_CONTACT_MESSENGER;
    const std::vector<std::string> command{"xdg-open", "mailto:" FLIP_CONTACT_EMAIL "?subject=你好,关于Zarvo"};
    writeFile(path("a file"), "");
    const auto linesBefore = messageLines();
    // A state directory below a plain file cannot be made.
    setenv("XDG_STATE_HOME", (row.stateDirUsable ? path("state") : path("a file")).c_str(), 1);
    std::function<void(bool)> ended;
    // Records the argv, keeps the end callback for later and reports a start unless the row says
    // it cannot start.
    platform::seams().launch = [&](const std::vector<std::string>& argv, std::function<void(bool)> whenEnded) {
        launched.push_back(argv);
        ended = std::move(whenEnded);
        return row.outcome != Outcome::CannotStart;
    };
    click(IDC_CONTACT);

    EXPECT_EQ(launched, std::vector<std::vector<std::string>>{command});
    auto lines = messageLines();
    // The "电子邮件联系" line is logged only when the state directory is usable; otherwise the list is
    // unchanged.
    if (row.stateDirUsable) {
        ASSERT_EQ(lines.size(), linesBefore.size() + 1);
        EXPECT_EQ(lines[0], "电子邮件联系");
    } else {
        EXPECT_EQ(lines, linesBefore);
    }
    if (row.outcome != Outcome::CannotStart) {
        EXPECT_TRUE(boxes.empty()) << "the click returns before the program ends";
        ASSERT_TRUE(ended);
        // The end is reported from another thread, as the real launcher does; join waits for the
        // report to be sent.
        std::thread reaper(ended, row.outcome == Outcome::Succeeds);
        reaper.join();
    }
    if (row.outcome == Outcome::Succeeds) {
        // Serves events for 50 ms so that a box posted by mistake would appear.
        platform::ApplicationHost::processEvents(50);
        EXPECT_TRUE(boxes.empty());
    } else {
        // Serves events for up to 5000 ms until the details box appears.
        ASSERT_TRUE(pumpUntil([this] { return !boxes.empty(); }, 5000));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, details);
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ContactStartsTheMailProgram,
                         ::testing::Values(Contact{"it starts", true, Outcome::Succeeds},
                                           Contact{"it cannot be started", true, Outcome::CannotStart},
                                           Contact{"it starts and fails", true, Outcome::Fails},
                                           Contact{"no private directory, it starts", false, Outcome::Succeeds}),
                         RowName());

TEST_F(CommandsTest, QuitEndsTheProcessAtOnceWithStatusZero)
{
    const char* name = "CommandsTest.QuitEndsTheProcessAtOnceWithStatusZero";
    if (isChildScenario(name)) {
        // Static so the captureless at-exit lambda can reach it; the parent sets the variable for
        // the child.
        static std::string marker = std::getenv("FLIP_QUIT_MARKER");
        // The marker is written only if at-exit handlers run, so the parent can tell an ordinary
        // exit from an abrupt one.
        std::atexit([] { std::ofstream(marker) << "at-exit handlers ran"; });
        click(IDC_QUIT);
        ADD_FAILURE() << "the quit command returned";
        // Reached only if quitting returned; status 3 and no marker make the parent's checks fail.
        std::_Exit(3);
    }
    // The parent runs this same test in a child and checks its status, its error output and the
    // marker.
    ChildResult child = runChildTest(name, {{"FLIP_QUIT_MARKER", path("marker")}});
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.errors, "");
    EXPECT_EQ(readFile(path("marker")), "at-exit handlers ran");
}

// The real launcher returns as soon as the program has started, serving no events
// meanwhile, and tells from another thread how the program ended.
TEST(LauncherTest, StartsWithoutWaitingAndTellsLaterHowTheProgramEnded)
{
    struct Row {
        const char* name;
        std::vector<std::string> argv;
        bool starts;
        bool succeeds;
    } rows[] = {
        {"a program that succeeds", {"true"}, true, true},
        {"a program that fails", {"false"}, true, false},
        {"no such program", {"flip-no-such-program"}, false, false},
        {"no program", {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Shared and atomic because the callback may run on another thread; -1 means not reported
        // yet.
        auto outcome = std::make_shared<std::atomic<int>>(-1);
        EXPECT_EQ(platform::spawnProgram(row.argv, [outcome](bool succeeded) { *outcome = succeeded; }), row.starts);
        if (row.starts) {
            // Serves events for up to 5000 ms until the outcome arrives: 1 for success, 0 for
            // failure.
            platform::ApplicationHost::runUntil([&] { return *outcome >= 0; }, 5000);
            EXPECT_EQ(*outcome, row.succeeds ? 1 : 0);
        }
    }

    std::atomic<bool> served{false};
    // Posted before the spawn; if the spawn served events, this task would already have run.
    platform::currentBackend()->postToUiThread([&] { served = true; });
    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(platform::spawnProgram({"sleep", "1"}, nullptr));
    // "sleep 1" must return in under half a second, so the spawn does not wait for the program to
    // end.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(served) << "no nested event loop";
    // The posted task runs once the event loop is served.
    platform::ApplicationHost::runUntil([&] { return served.load(); }, 5000);
    EXPECT_TRUE(served);
}

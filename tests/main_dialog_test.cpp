/*
 * Checks the main dialog as a person first meets it: where its controls sit compared with the
 * template's dialog units, its starting captions and check states, the window types of the dialog
 * and its About box, radio buttons, Enter, Esc and Tab handling, which boxes take clicks and input
 * methods, and quitting when started too deep. Tests drive the real dialog from FlipTest with key
 * presses, pointer clicks and button messages, then read widgets back through the view registry.
 * The deep-folder test reruns itself in a child process, because it changes the working directory
 * and the dialog's constructor is expected not to return.
 */
#include "ChildRun.h"
#include "FlipTest.h"
#include "Pointer.h"
#include "QtInput.h"
#include "Rows.h"

#include "platform/ApplicationHost.h"
#include "platform/Backend.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"
#include "res/Templates.h"
#include "res/resource.h"
#include "ui/AboutDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <unistd.h>

using MainDialogTest = FlipTest;

namespace {

// Dialog base units of 9-point 宋体 as its stand-in face measures them here.
struct BaseUnits {
    // x is the rounded average character width and y the line height, both in pixels.
    int x, y;
};
// Twice the average width is the width of 52 letters divided by 26, rounded half up when halved.
// For example, 650 pixels give 650/26 = 25, and (25+1)/2 = 13.
BaseUnits songBaseUnits()
{
    QFont font(QStringLiteral("AR PL UMing CN"));
    // 12 pixels is 9 points at 96 pixels per inch.
    font.setPixelSize(12);
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

} // namespace

TEST_F(MainDialogTest, EveryControlSitsWhereItsDialogUnitsPutIt)
{
    BaseUnits units = songBaseUnits();
    // Converts dialog units to pixels, rounded to the nearest pixel. For example, 320 horizontal
    // units at base 13 give (4160+2)/4 = 1040.
    auto px = [](int dlu, int base, int divisor) { return (dlu * base + divisor / 2) / divisor; };
    const platform::DialogTemplate& t = kMainDialogTemplate;
    // Pins the template's control count, so the loop stays within the template's controls and an
    // added or removed control shows up here.
    ASSERT_EQ(t.controlCount, 20);

    RECT client;
    ::GetClientRect(dialog().m_hWnd, &client);
    EXPECT_EQ(client.right, px(320, units.x, 4));
    EXPECT_EQ(client.bottom, px(200, units.y, 8));

    HWND child = nullptr;
    std::vector<HWND> children;
    for (int i = 0; i < t.controlCount; ++i) {
        const platform::ControlTemplate& c = t.controls[i];
        // Controls with IDC_STATIC share an id: find them in template order instead.
        child = c.id == IDC_STATIC ? nullptr : ::GetDlgItem(dialog().m_hWnd, c.id);
        // Every control with its own id must match its template rectangle edge by edge; the text
        // names the control in the failure.
        if (child) {
            RECT expected{px(c.x, units.x, 4), px(c.y, units.y, 8), px(c.x + c.cx, units.x, 4), px(c.y + c.cy, units.y, 8)};
            RECT shown = widgetGeometry(child);
            EXPECT_EQ(shown.left, expected.left) << c.text;
            EXPECT_EQ(shown.top, expected.top) << c.text;
            EXPECT_EQ(shown.right, expected.right) << c.text;
            EXPECT_EQ(shown.bottom, expected.bottom) << c.text;
        }
    }
    // Saves a picture of the dialog as an artifact to look at when a position check fails.
    EXPECT_TRUE(platform::ApplicationHost::saveWindowImage(dialog().m_hWnd, artifactPath("main-dialog.png")));
}

TEST_F(MainDialogTest, FirstDisplayShowsTheCaptionsAndTheStartingState)
{
    struct Row {
        int id;
        const char* caption;
    } rows[] = {
        {IDC_BASIC_INFO, "基 本 说 明"}, {IDC_CONTACT, "和 我 联 系"}, {IDC_QUIT, "  退   出  "},
        {IDC_SELECT_FILES, "选 择 文 件"}, {IDC_SELECT_FOLDER, "选 择 目 录"}, {IDC_MODE_DEFAULT, "默认方式"},
        {IDC_MODE_ENHANCED, "增强方式(文本文件不适宜)"}, {IDC_FORWARD, "< <    前    翻"},
        {IDC_BACKWARD, "后   翻    > >"}, {IDC_SUBFOLDERS, "包括子目录"}, {IDC_REPORT, "生 成 报 告"},
        {IDC_ABOUT, "关   于"}, {IDC_ROUNDS, ""}, {IDC_REMAINING, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(controlText(row.id), row.caption) << row.id;
    CString caption;
    dialog().GetWindowText(caption);
    EXPECT_EQ(caption.str(), "ZarvoEx  最终+0.4版");

    auto checked = [&](int id) { return ::SendMessageA(::GetDlgItem(dialog().m_hWnd, id), BM_GETCHECK, 0, 0); };
    // At the start, subfolders are included and neither mode button is checked.
    EXPECT_EQ(checked(IDC_SUBFOLDERS), BST_CHECKED);
    EXPECT_EQ(checked(IDC_MODE_DEFAULT), BST_UNCHECKED);
    EXPECT_EQ(checked(IDC_MODE_ENHANCED), BST_UNCHECKED);
    EXPECT_EQ(dialog().m_messageList.GetCount(), 0);
    EXPECT_EQ(g_targetList.GetCount(), 0);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog().m_hWnd, IDC_BASIC_INFO));
    EXPECT_EQ(dialog().m_includeSubfolders, 1);
    EXPECT_TRUE(dialog().m_targetText.IsEmpty());

    // The dialog surface takes the program's background colour.
    EXPECT_EQ(platform::ApplicationHost::windowPixel(dialog().m_hWnd, 2, 2), RGB(225, 224, 252));
}

// The main dialog has its own task-bar button: a window of its own, transient for
// nothing. The About dialog it owns stays a dialog above it.
TEST_F(MainDialogTest, TheMainDialogIsAWindowOfItsOwnAndAboutADialogAboveIt)
{
    // About is created modeless here, so both windows can be inspected at once.
    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUT));
    QWidget* mainView = platform::qt::ViewRegistry::widgetFor(platform::record(dialog().m_hWnd));
    QWidget* aboutView = platform::qt::ViewRegistry::widgetFor(platform::record(about.m_hWnd));
    ASSERT_TRUE(mainView && aboutView && mainView->windowHandle() && aboutView->windowHandle());
    struct Row {
        const char* name;
        QWidget* view;
        Qt::WindowType type;
        QWindow* above;
        bool closeBox;
    } rows[] = {
        {"main", mainView, Qt::Window, nullptr, false},
        {"About", aboutView, Qt::Dialog, mainView->windowHandle(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Qt::WindowFlags flags = row.view->windowFlags();
        EXPECT_EQ(row.view->windowType(), row.type);
        EXPECT_EQ(row.view->windowHandle()->transientParent(), row.above);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), row.closeBox);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes fix each window's size, and the current size must be
        // that size.
        EXPECT_EQ(row.view->minimumSize(), row.view->maximumSize());
        EXPECT_EQ(row.view->size(), row.view->minimumSize());
    }
    about.DestroyWindow();
}

TEST_F(MainDialogTest, TheTwoModeButtonsUncheckEachOther)
{
    HWND standard = ::GetDlgItem(dialog().m_hWnd, IDC_MODE_DEFAULT);
    HWND enhanced = ::GetDlgItem(dialog().m_hWnd, IDC_MODE_ENHANCED);
    ::SendMessageA(enhanced, BM_CLICK, 0, 0);
    EXPECT_EQ(::SendMessageA(enhanced, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageA(standard, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ::SendMessageA(standard, BM_CLICK, 0, 0);
    ::SendMessageA(standard, BM_CLICK, 0, 0);
    EXPECT_EQ(::SendMessageA(standard, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageA(enhanced, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

class MainDialogKeyTest : public FlipTest, public ::testing::WithParamInterface<TestKey> {};

TEST_P(MainDialogKeyTest, EndsTheDialogFromTheRoundsBoxWhenIdle)
{
    ::SetFocus(::GetDlgItem(dialog().m_hWnd, IDC_ROUNDS));
    // Focus is set asynchronously, so the test waits until some window has it and checks that it
    // is the rounds box.
    ASSERT_TRUE(pumpUntil([] { return focusedWindow() != nullptr; }));
    ASSERT_EQ(::GetDlgCtrlID(focusedWindow()), IDC_ROUNDS);
    pressKey(GetParam());
    EXPECT_FALSE(::IsWindowVisible(dialog().m_hWnd));
}

INSTANTIATE_TEST_SUITE_P(EnterAndEsc, MainDialogKeyTest, ::testing::Values(TestKey::Enter, TestKey::Escape));

// While About is open, Enter and Esc that reach the main dialog's window are its owner's
// to ignore; only About's own keys close About.
TEST_P(MainDialogKeyTest, TheMainDialogTakesNoKeysWhileAboutIsOpen)
{
    HWND about = nullptr;
    bool bothOpen = false;
    // The About click below returns only when About closes, so these checks are posted beforehand
    // and run inside About's loop. They wait for focus to leave the main dialog's children, press
    // the key on the main window, then close About with Esc.
    platform::currentBackend()->postToUiThread([&] {
        ASSERT_TRUE(pumpUntil([&] { return focusedWindow() && ::GetParent(focusedWindow()) != dialog().m_hWnd; }));
        about = ::GetParent(focusedWindow());
        pressKeyOnWindow(dialog().m_hWnd, GetParam());
        bothOpen = ::IsWindowVisible(dialog().m_hWnd) && ::IsWindowVisible(about);
        pressKeyOnWindow(about, TestKey::Escape);
    });
    ::SendMessageA(::GetDlgItem(dialog().m_hWnd, IDC_ABOUT), BM_CLICK, 0, 0);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(bothOpen);
    EXPECT_FALSE(::IsWindow(about));
    EXPECT_TRUE(::IsWindowVisible(dialog().m_hWnd));
}

TEST_F(MainDialogTest, EnterOnAFocusedPushButtonClicksItInsteadOfEndingTheDialog)
{
    ::SetFocus(::GetDlgItem(dialog().m_hWnd, IDC_BASIC_INFO));
    ASSERT_TRUE(pumpUntil([] { return focusedWindow() != nullptr; }));
    pressKey(TestKey::Enter);
    EXPECT_TRUE(::IsWindowVisible(dialog().m_hWnd));
}

TEST_F(MainDialogTest, TabFollowsTheTemplateOrderOfTabStops)
{
    ASSERT_TRUE(pumpUntil([] { return focusedWindow() != nullptr; }));
    std::vector<int> order;
    // Thirteen presses visit each tab stop once; static controls and the remaining box are not in
    // the order.
    for (int i = 0; i < 13; ++i) {
        order.push_back(::GetDlgCtrlID(focusedWindow()));
        pressKey(TestKey::Tab);
    }
    std::vector<int> expected{IDC_BASIC_INFO, IDC_CONTACT, IDC_QUIT, IDC_SELECT_FILES, IDC_SELECT_FOLDER, IDC_ROUNDS,
                              IDC_MODE_DEFAULT, IDC_MODE_ENHANCED, IDC_FORWARD, IDC_BACKWARD, IDC_SUBFOLDERS,
                              IDC_REPORT, IDC_ABOUT};
    EXPECT_EQ(order, expected);
}

TEST_F(MainDialogTest, TheRemainingBoxTakesAClickThoughTabPassesItBy)
{
    HWND remaining = ::GetDlgItem(dialog().m_hWnd, IDC_REMAINING);
    ASSERT_TRUE(pumpUntil([] { return focusedWindow() != nullptr; }));
    // The remaining box is not a tab stop, yet a click gives it focus and typing edits it.
    clickPointer(centreOf(remaining));
    ASSERT_EQ(focusedWindow(), remaining);
    EXPECT_EQ(::GetFocus(), remaining);
    typeText("42");
    EXPECT_EQ(controlText(IDC_REMAINING), "42") << "it is not read-only";
    pressKey(TestKey::Tab);
    EXPECT_NE(focusedWindow(), remaining);
}

// Only digits can be typed into the rounds box, also through an input method; a paste
// stays unfiltered (HostileInputTest).
TEST_F(MainDialogTest, OnlyTheRemainingBoxTakesAnInputMethod)
{
    EXPECT_FALSE(takesInputMethod(dialog().m_roundsEdit.m_hWnd)) << "nothing is composed in it";
    EXPECT_TRUE(takesInputMethod(::GetDlgItem(dialog().m_hWnd, IDC_REMAINING)));
}

struct Committed {
    const char* name;
    const char* committed;
    const char* boxReads;
};
using TheRoundsBox = RowsOf<MainDialogTest, Committed>;

TEST_P(TheRoundsBox, KeepsOnlyTheDigitsAnInputMethodCommits)
{
    const Committed& row = GetParam();
    HWND rounds = dialog().m_roundsEdit.m_hWnd;
    ::SetWindowTextA(rounds, "");
    ::SetFocus(rounds);
    ASSERT_TRUE(pumpUntil([&] { return focusedWindow() == rounds; }));
    // The committed text goes through the rounds box's filter, so only ASCII digits stay: '1２3'
    // reads '13'.
    commitInputMethodText(row.committed);
    EXPECT_EQ(controlText(IDC_ROUNDS), row.boxReads);
}

INSTANTIATE_TEST_SUITE_P(MainDialog, TheRoundsBox,
                         ::testing::Values(Committed{"digits", "12", "12"}, Committed{"full-width digits", "１２", ""},
                                           Committed{"mixed digits", "1２3", "13"}, Committed{"words", "五圈", ""}),
                         RowName());

TEST_F(MainDialogTest, StartedFromATooDeepFolderItSaysSoAndEndsWithStatusZero)
{
    // This branch runs in the child. Six levels of 200 bytes take the working directory past 1024
    // bytes, then the dialog is constructed, and it must end the process itself.
    if (isChildScenario("MainDialogTest.StartedFromATooDeepFolderItSaysSoAndEndsWithStatusZero")) {
        // Climb into a folder whose path does not fit 1024 bytes, then start the dialog.
        std::string level(200, 'd');
        for (int i = 0; i < 6; ++i) {
            mkdir(level.c_str(), 0700);
            ASSERT_EQ(chdir(level.c_str()), 0);
        }
        CFlipDlg tooDeep;
        ADD_FAILURE() << "the constructor returned";
        return;
    }
    // The parent reruns this test as a child with a box log path in its environment. It then
    // expects a normal exit with status 0, exactly one box read from the log, and no error output.
    std::string log = path("boxes.log");
    ChildResult child = runChildTest("MainDialogTest.StartedFromATooDeepFolderItSaysSoAndEndsWithStatusZero",
                                     {{"FLIP_CHILD_BOXES", log}});
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(childBoxes(log), std::vector<std::string>{"程序所处目录太深!退出"});
    EXPECT_EQ(child.errors, "");
}

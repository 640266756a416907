/*
 * Tests the platform layer the dialog code runs on: the C runtime's atoi, CString formatting,
 * messages sent to the user-interface thread from worker threads, attribute words, message boxes,
 * program names, and the toolkit's own boxes, choosers, buttons and edit menus. LayerTest is the
 * FlipTest fixture under another name. RealDialogTest adds the real seams and turns the toolkit's
 * Chinese translation on or off for each parameter. A modal call blocks the test until its window
 * closes, so whenShown first arms a timer that finds that window, lets the test look at it and
 * then closes it.
 */
#include "FlipTest.h"
#include "Rows.h"

#include "platform/ApplicationHost.h"
#include "platform/CString.h"
#include "platform/CWinApp.h"
#include "platform/Seams.h"
#include "platform/crt.h"
#include "platform/WindowRecord.h"
#include "platform/qt/ToolkitTexts.h"
#include "platform/qt/ViewRegistry.h"
#include "res/resource.h"
#include "ui/AboutDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace platform::qt {
// Called by RealDialogTest::SetUp and by the button test, so that AfxMessageBox and the choosers
// show real toolkit windows for whenShown to find.
void installRealSeams();
}

TEST(CrtTest, AtoiReadsBlanksSignAndDigitsAndWrapsModulo2To32)
{
    struct Row {
        const char* text;
        int expected;
    } rows[] = {
        {"", 0}, {"007", 7}, {"  12abc", 12}, {"-5", -5}, {"+7", 7}, {"abc", 0}, {"- 5", 0},
        {"4294967301", 5}, {"2147483648", -2147483647 - 1}, {"123456789012345678901234567890", 1312754386},
    };
    // Overflow wraps rather than clamps. 4294967301 is 2^32+5, so it gives 5, and 2147483648 is
    // 2^31, so it gives -2^31. "- 5" gives 0 because no blank may stand between the sign and the
    // digits.
    for (const Row& row : rows)
        EXPECT_EQ(crt::atoi(row.text), row.expected) << row.text;
}

TEST(CStringTest, FormatTakesEachArgumentAsWhatItIs)
{
    CString s;
    // The %s inside the CString argument is copied as text and is not expanded a second time.
    s.Format("以内置默认方式%s被前翻了%d圈", CString("/tmp/a %s.txt"), 5);
    EXPECT_EQ(s.str(), "以内置默认方式/tmp/a %s.txt被前翻了5圈");
    // 5<<33 is 42949672960, and it is printed whole, not cut to 32 bits.
    s.Format("%d", int64_t(5) << 33);
    EXPECT_EQ(s.str(), "42949672960");
    s.Format("%d%%", 3);
    EXPECT_EQ(s.str(), "3%");
}

using LayerTest = FlipTest;

TEST_F(LayerTest, SendMessageFromAWorkerIsCarriedOutByTheUiThread)
{
    HWND list = dialog().m_messageList.m_hWnd;
    std::atomic<bool> done{false};
    // SendMessageA blocks this worker until the user-interface thread handles the insert, so done
    // turns true only while pumpUntil is pumping.
    std::thread worker([&] {
        SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("from the worker"));
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(messageLines(), std::vector<std::string>{"from the worker"});
}

TEST_F(LayerTest, SendNotifyMessageFromAWorkerReturnsAtOnceAndStaysInOrderWithSendMessage)
{
    HWND list = dialog().m_messageList.m_hWnd;
    auto insert = [list](auto send, const char* text) { send(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text)); };
    std::atomic<bool> notified{false}, done{false};
    std::thread worker([&] {
        // Each LB_INSERTSTRING goes in at index 0, on top of the others. Lines that arrive as one,
        // two, three, four are therefore listed as four, three, two, one, and that order shows the
        // synchronous send did not overtake the queued notifies.
        for (const char* text : {"one", "two", "three"})
            insert(SendNotifyMessageA, text);
        notified = true;
        insert(SendMessageA, "four");
        done = true;
    });
    // The user-interface thread serves nothing meanwhile: a notify that waited would hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!notified && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(notified.load());
    // Nothing was pumped yet, so none of the three notifies has been carried out.
    EXPECT_TRUE(messageLines().empty());
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"four", "three", "two", "one"}));
}

TEST_F(LayerTest, ANotifyingWorkerWaitsOnceItIsFarAheadOfTheUiThread)
{
    HWND list = dialog().m_messageList.m_hWnd;
    constexpr int kMany = 10000; // more than the queue lets a caller run ahead
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kMany; ++i)
            SendNotifyMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms with nothing pumped, the worker must still be blocked because the queue stops
    // it running further ahead. Pumping then drains the queue until all 10000 lines are in.
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(pumpUntil([&] { return done.load() && ::SendMessageA(list, LB_GETCOUNT, 0, 0) == kMany; }));
    worker.join();
}

struct Attributes {
    const char* name;
    mode_t mode;
};
using TheAttributeWordFromAnOpenFilesLook = RowsOf<LayerTest, Attributes>;

TEST_P(TheAttributeWordFromAnOpenFilesLook, IsTheOneGetFileAttributesGives)
{
    const Attributes& row = GetParam();
    std::string file = path(row.name);
    writeFile(file, "x");
    // The rows cover read-only (0444), write-only (0200), a dot name, and setuid with odd group
    // and other bits (04751).
    ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
    crt::FileIdentity seen;
    ASSERT_TRUE(crt::fileIdentity(file.c_str(), &seen));
    // attributeWord builds the word from the identity already read and must match the one
    // GetFileAttributesA reads by path.
    EXPECT_EQ(crt::attributeWord(file.c_str(), seen), GetFileAttributesA(file.c_str())) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Layer, TheAttributeWordFromAnOpenFilesLook,
                         ::testing::Values(Attributes{"plain", 0644}, Attributes{"readonly", 0444}, Attributes{"unreadable", 0200},
                                           Attributes{".hidden", 0600}, Attributes{"odd", 04751}),
                         RowName());

TEST_F(LayerTest, TheAttributeWordOfAFolderIsTheOneGetFileAttributesGives)
{
    crt::FileIdentity folder;
    // path("") is the fixture's own folder.
    ASSERT_TRUE(crt::fileIdentity(path("").c_str(), &folder));
    EXPECT_EQ(crt::attributeWord(path("").c_str(), folder), GetFileAttributesA(path("").c_str()));
}

TEST_F(LayerTest, MessageBoxTypesGetTheirIconAndTheProgramNameAsCaption)
{
    AfxMessageBox("错误", MB_OK);
    AfxMessageBox("完成", MB_ICONINFORMATION);
    ASSERT_EQ(boxes.size(), 2u);
    // MB_OK asks for no icon, yet it gets the exclamation icon. The caption is the test binary's
    // name.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(boxes[0].caption, "platform_test");
}

TEST(AppNameTest, TheExtensionStartsAtTheLastDotOfTheFileName)
{
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {
        {"/usr/bin/flip", "flip"},
        {"/opt/flip/flip.bin", "flip"},
        {"/opt/flip/flip.v2.bin", "flip.v2"},
        {"/opt/flip-1.0/flip", "flip"},
        {"/home/a/.flip", ".flip"},
    };
    // programNameOf drops the folders, then everything from the last dot of the file name on.
    // "flip.v2.bin" gives "flip.v2", and the dot in the folder "flip-1.0" does not count. ".flip"
    // is kept whole.
    for (const Row& row : rows)
        EXPECT_EQ(platform::programNameOf(row.path), row.name) << row.path;
}

namespace {
// Calls look with the next modal window the toolkit shows, then closes that window.
void whenShown(std::function<void(QWidget*)> look)
{
    // Parented to qApp so that it outlives this call. It polls every 1 ms because the modal call
    // that follows does not return until the window closes.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        // Stopped and deleted later, not at once, so it fires only once and is not destroyed
        // inside its own slot.
        poll->stop();
        poll->deleteLater();
        look(shown);
        // Closing the window lets the blocked modal call return to the test.
        shown->reject();
    });
    poll->start(1);
}
} // namespace

// The toolkit's own box and choosers, with its Chinese translation and without it.
// Each test looks at the window the toolkit shows and closes it as a person would.
class RealDialogTest : public FlipTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        FlipTest::SetUp();
        platform::qt::installRealSeams();
        // With the parameter false, a folder that does not exist is given, so loading fails and
        // the return is false. The assertion checks that the outcome matches the parameter.
        bool translated = platform::qt::useToolkitTranslation(GetParam() ? translations() : QStringLiteral("/nonexistent"));
        ASSERT_EQ(translated, GetParam()) << "scripts/install-deps brings the translation";
        // The change of language reaches the windows there are, not the ones to come.
        platform::ApplicationHost::processEvents();
    }
    void TearDown() override
    {
        // Puts the translation back for the tests that follow.
        platform::qt::useToolkitTranslation(translations());
        FlipTest::TearDown();
    }

    static QString translations() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }
};

TEST_P(RealDialogTest, TheBoxShowsItsTextAsItIsWithOneChineseButtonWithoutIcon)
{
    const QString text = QStringLiteral("处理<b>x.txt文件出错,跳过…\n请关闭其它打开此文件的程序");
    bool seen = false;
    whenShown([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        // A failed ASSERT here leaves only the lambda, so seen stays false and the
        // EXPECT_TRUE(seen) after the call reports it.
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "a tag in a path is no markup";
        EXPECT_EQ(box->text(), text);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("确定"));
        EXPECT_TRUE(box->buttons()[0]->icon().isNull());
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
    });
    EXPECT_EQ(AfxMessageBox(text.toUtf8().constData(), MB_OK), IDOK);
    EXPECT_TRUE(seen);
}

TEST_P(RealDialogTest, TheChoosersOfFilesAndFoldersSpeakChinese)
{
    struct Labels {
        QString lookIn, name, accept, reject;
    };
    auto labelsOf = [](Labels& out) {
        return [&out](QWidget* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            ASSERT_NE(chooser, nullptr);
            // out is captured by reference, so files and folders, which outlive both calls,
            // receive the labels.
            out = {chooser->labelText(QFileDialog::LookIn), chooser->labelText(QFileDialog::FileName),
                   chooser->labelText(QFileDialog::Accept), chooser->labelText(QFileDialog::Reject)};
        };
    };
    Labels files, folders;
    whenShown(labelsOf(files));
    // Returns false because whenShown rejects the chooser, as a cancel does.
    EXPECT_FALSE(platform::seams().openFiles(platform::OpenFileRequest{"选择要处理文件", true, dialog().m_hWnd}));
    whenShown(labelsOf(folders));
    EXPECT_FALSE(platform::seams().chooseFolder(platform::FolderRequest{"选择要处理的文件夹", dialog().m_hWnd}));

    EXPECT_EQ(files.lookIn, QStringLiteral("查找范围："));
    EXPECT_EQ(files.name, QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(files.accept, QStringLiteral("打开(&O)"));
    EXPECT_EQ(files.reject, QStringLiteral("取消"));
    EXPECT_EQ(folders.lookIn, QStringLiteral("查找范围："));
    EXPECT_EQ(folders.name, QStringLiteral("目录："));
    EXPECT_EQ(folders.accept, QStringLiteral("选择(&C)"));
    EXPECT_EQ(folders.reject, QStringLiteral("取消"));
}

INSTANTIATE_TEST_SUITE_P(TranslationThereOrNot, RealDialogTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Translated" : "Fallback"; });

// The toolkit's style shades a button's face from the button colour (Fusion draws a
// gradient); every dialog of the program and every message box shows it flat instead.
TEST_F(LayerTest, PushButtonsHaveAFlatFaceInTheDialogColourAndBlackText)
{
    // Every pixel of the inset ring must equal this colour exactly. Any shading, such as a
    // gradient, raises the off count.
    const QColor dialogColour(225, 224, 252);
    auto look = [&](const char* where, QWidget* button) {
        SCOPED_TRACE(where);
        ASSERT_NE(button, nullptr);
        QImage face = button->grab().toImage();
        ASSERT_GT(face.width(), 8);
        ASSERT_GT(face.height(), 8);
        // A ring just inside the edge, clear of the caption.
        int off = 0;
        // Runs along the top and bottom rows 2 pixels in, then along the left and right columns.
        for (int x = 2; x < face.width() - 2; ++x)
            for (int y : {2, face.height() - 3})
                off += face.pixelColor(x, y) != dialogColour;
        for (int y = 2; y < face.height() - 2; ++y)
            for (int x : {2, face.width() - 3})
                off += face.pixelColor(x, y) != dialogColour;
        EXPECT_EQ(off, 0) << "pixels of the face in another colour";
        int darkest = 255;
        // The darkest grey over the whole face must be under 80, which proves the caption is drawn
        // in black.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                darkest = std::min(darkest, qGray(face.pixel(x, y)));
        EXPECT_LT(darkest, 80) << "the caption is black, its edges smoothed";
    };
    auto control = [](HWND dialog, int id) {
        // Turns a control's handle into its window record and then into its toolkit widget.
        return platform::qt::ViewRegistry::widgetFor(platform::record(::GetDlgItem(dialog, id)));
    };

    look("main dialog", control(dialog().m_hWnd, IDC_ABOUT));
    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUT));
    look("About", control(about.m_hWnd, IDOK));
    about.DestroyWindow();

    // The box needs the real seams to show a real QMessageBox whose button can be grabbed.
    platform::qt::installRealSeams();
    bool seen = false;
    whenShown([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        seen = true;
        ASSERT_EQ(box->buttons().size(), 1);
        look("message box", box->buttons()[0]);
    });
    AfxMessageBox("你没有选择文件", MB_OK);
    EXPECT_TRUE(seen);
}

TEST_F(LayerTest, AnEditBoxsMenuSpeaksChinese)
{
    auto* edit = qobject_cast<QLineEdit*>(platform::qt::ViewRegistry::widgetFor(platform::record(dialog().m_roundsEdit.m_hWnd)));
    ASSERT_NE(edit, nullptr);
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    // Only the part before the tab is compared, so the shortcut text that follows it is left out.
    EXPECT_EQ(menu->actions()[0]->text().section(u'\t', 0, 0), QStringLiteral("撤消(&U)"));
}

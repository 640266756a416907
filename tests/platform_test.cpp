#include "FlipTest.h"

#include "platform/CString.h"
#include "platform/CWinApp.h"
#include "platform/crt.h"

TEST(CrtTest, AtoiReadsBlanksSignAndDigitsAndWrapsModulo2To32)
{
    struct Row {
        const char* text;
        int expected;
    } rows[] = {
        {"", 0}, {"007", 7}, {"  12abc", 12}, {"-5", -5}, {"+7", 7}, {"abc", 0}, {"- 5", 0},
        {"4294967301", 5}, {"2147483648", -2147483647 - 1}, {"123456789012345678901234567890", 1312754386},
    };
    for (const Row& row : rows)
        EXPECT_EQ(crt::atoi(row.text), row.expected) << row.text;
}

TEST(CStringTest, FormatTakesEachArgumentAsWhatItIs)
{
    CString s;
    s.Format("以内置默认方式%s被前翻了%d圈", CString("/tmp/a %s.txt"), 5);
    EXPECT_EQ(s.str(), "以内置默认方式/tmp/a %s.txt被前翻了5圈");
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
    std::thread worker([&] {
        SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("from the worker"));
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(messageLines(), std::vector<std::string>{"from the worker"});
}

TEST_F(LayerTest, MessageBoxTypesGetTheirIconAndTheProgramNameAsCaption)
{
    AfxMessageBox("错误", MB_OK);
    AfxMessageBox("完成", MB_ICONINFORMATION);
    ASSERT_EQ(boxes.size(), 2u);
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
    for (const Row& row : rows)
        EXPECT_EQ(platform::programNameOf(row.path), row.name) << row.path;
}

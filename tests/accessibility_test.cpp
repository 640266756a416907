// What a screen reader gets from the real dialog's views through Qt's accessibility
// interfaces. The end-to-end test a11y.sh reads the same through AT-SPI; these look
// where it cannot: which row a reader holds once lines are logged above it.
#include "FlipTest.h"

#include "platform/WindowRecord.h"
#include "platform/qt/ViewRegistry.h"
#include "res/resource.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

using AccessibilityTest = FlipTest;

namespace {

QAccessibleInterface* readerOf(HWND control)
{
    return QAccessible::queryAccessibleInterface(platform::qt::ViewRegistry::widgetFor(platform::record(control)));
}

struct ControlReading {
    int id;
    QAccessible::Role role;
    const char* name;
};

} // namespace

TEST_F(AccessibilityTest, EachControlReadsAsWhatItIsWithItsNameOrItsLabel)
{
    const ControlReading rows[] = {
        {IDC_ROUNDS, QAccessible::EditableText, "我要翻:"},
        {IDC_REMAINING, QAccessible::EditableText, "乘余待处理"},
        {IDC_MODE_DEFAULT, QAccessible::RadioButton, "默认方式"},
        {IDC_MODE_ENHANCED, QAccessible::RadioButton, "增强方式(文本文件不适宜)"},
        {IDC_SUBFOLDERS, QAccessible::CheckBox, "包括子目录"},
        {IDC_MESSAGES, QAccessible::List, "温馨提示:"},
        {IDC_TARGETS, QAccessible::List, ""},
    };
    for (const ControlReading& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* reader = readerOf(::GetDlgItem(dialog().m_hWnd, row.id));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), row.role);
        EXPECT_EQ(reader->text(QAccessible::Name), QString::fromUtf8(row.name));
    }
    QAccessibleInterface* window = readerOf(dialog().m_hWnd);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("ZarvoEx  最终+0.4版"));
}

TEST_F(AccessibilityTest, ARadioButtonReadsItsCheckAsTheLayerSetsIt)
{
    HWND enhanced = ::GetDlgItem(dialog().m_hWnd, IDC_MODE_ENHANCED);
    QAccessibleInterface* reader = readerOf(enhanced);
    EXPECT_FALSE(reader->state().checked);
    ::SendMessageA(::GetDlgItem(dialog().m_hWnd, IDC_MODE_DEFAULT), BM_CLICK, 0, 0);
    ::SendMessageA(enhanced, BM_CLICK, 0, 0);
    EXPECT_TRUE(reader->state().checkable);
    EXPECT_TRUE(reader->state().checked);
    EXPECT_FALSE(readerOf(::GetDlgItem(dialog().m_hWnd, IDC_MODE_DEFAULT))->state().checked);
}

// The message list grows at its top: a row a reader holds must go on reading its own
// line, not whatever line now stands at its old place. (That new rows are announced,
// a11y.sh hears through AT-SPI.)
TEST_F(AccessibilityTest, ARowKeepsItsLineAsNewLinesAreLoggedAboveIt)
{
    QAccessibleInterface* list = readerOf(dialog().m_messageList.m_hWnd);
    dialog().LogLines({"第一行"}, FALSE);
    ASSERT_EQ(list->childCount(), 1);
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);

    dialog().LogLines({"第二行", "第三行"}, FALSE);
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"第三行", "第二行", "第一行"}));
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("第一行"));
    EXPECT_EQ(list->indexOfChild(first), 2);
    EXPECT_EQ(list->child(2), first);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("第三行"));
}

// The target list is emptied and filled again by each choice: the rows of the old
// choice go, and the new ones read the new paths.
TEST_F(AccessibilityTest, ANewChoiceReplacesTheTargetListsRows)
{
    filesToChoose = std::vector<std::string>{path("a.txt"), path("b.txt")};
    ::SendMessageA(::GetDlgItem(dialog().m_hWnd, IDC_SELECT_FILES), BM_CLICK, 0, 0);
    QAccessibleInterface* list = readerOf(::GetDlgItem(dialog().m_hWnd, IDC_TARGETS));
    ASSERT_EQ(list->childCount(), 2);
    QAccessible::Id old = QAccessible::uniqueId(list->child(1));

    filesToChoose = std::vector<std::string>{path("c.txt")};
    ::SendMessageA(::GetDlgItem(dialog().m_hWnd, IDC_SELECT_FILES), BM_CLICK, 0, 0);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QString::fromStdString(path("c.txt")));
    EXPECT_EQ(QAccessible::accessibleInterface(old), nullptr);
}

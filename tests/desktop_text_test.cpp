// Text as the desktop's fonts draw it: list rows whole at any length, and the stand-ins
// for the program's font names chosen among whatever CJK faces are installed.
#include "ChildRun.h"
#include "FlipTest.h"

#include "platform/WindowRecord.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ViewRegistry.h"
#include "res/resource.h"

#include <QFontInfo>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

QImage listImage(HWND list, const std::string& entry)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    return platform::qt::ViewRegistry::widgetFor(platform::record(list))->grab().toImage();
}

// A fontconfig set-up that sees the faces of these folders and nothing else.
std::string fontsSeeing(const std::string& configPath, const std::string& cache, const std::vector<std::string>& folders)
{
    std::ofstream config(configPath);
    config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>";
    for (const std::string& folder : folders)
        config << "<dir>" << folder << "</dir>";
    config << "<cachedir>" << cache << "</cachedir></fontconfig>\n";
    return configPath;
}

const std::vector<std::string> kUmingAndMicroHei = {"/usr/share/fonts/truetype/arphic", "/usr/share/fonts/truetype/wqy"};
const std::vector<std::string> kNotoCjk = {"/usr/share/fonts/opentype/noto"};

} // namespace

using ListRowsTest = FlipTest;

// Real paths are wider than the lists; an underscore lies lowest of all glyphs (below
// AR PL UMing's descent, for one). Each set of faces draws in a process of its own.
TEST_F(ListRowsTest, BothListsDrawTheUnderscoresOfAnEntryWiderThanTheList)
{
    const char* name = "ListRowsTest.BothListsDrawTheUnderscoresOfAnEntryWiderThanTheList";
    if (!isChildScenario(name)) {
        for (const auto& folders : {kUmingAndMicroHei, kNotoCjk}) {
            ChildResult child = runChildTest(name, {{"FONTCONFIG_FILE", fontsSeeing(path("fonts.conf"), path("font-cache"), folders)}});
            EXPECT_TRUE(child.exited) << folders[0];
            EXPECT_EQ(child.status, 0) << folders[0] << child.errors;
        }
        return;
    }
    const std::string withUnderscores =
        "/home/someone/a_rather_long_folder_name/another_folder_name_here/yet_another_one/the_file_name_at_last.txt";
    std::string withBlanks = withUnderscores;
    for (char& c : withBlanks)
        if (c == '_')
            c = ' ';
    for (HWND list : {GetDlgItem(dialog().m_hWnd, IDC_TARGETS), dialog().m_messageList.m_hWnd}) {
        QImage underscores = listImage(list, withUnderscores);
        QImage blanks = listImage(list, withBlanks);
        ASSERT_FALSE(underscores.isNull());
        EXPECT_NE(underscores, blanks) << "list " << GetDlgCtrlID(list);
        std::string face = QFontInfo(platform::qt::ViewRegistry::widgetFor(platform::record(list))->font()).family().toStdString();
        underscores.save(QString::fromStdString(artifactPath("list-" + std::to_string(GetDlgCtrlID(list)) + "-" + face + ".png")));
    }
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

using FontChoiceTest = FlipTest;

// With only the Noto CJK faces visible (what most distributions install), 宋体 becomes the
// Song (serif) face for Simplified Chinese, System the sans one, and the dialog keeps its
// 480 x 300 pixels for 320 x 200 dialog units.
TEST_F(FontChoiceTest, WithOnlyNotoCjkTheDialogKeepsItsSizeInTheFacesChosen)
{
    const char* name = "FontChoiceTest.WithOnlyNotoCjkTheDialogKeepsItsSizeInTheFacesChosen";
    if (isChildScenario(name)) {
        using platform::qt::dialogFont;
        EXPECT_EQ(QFontInfo(dialogFont("宋体", 9)).family().toStdString(), "Noto Serif CJK SC");
        EXPECT_EQ(QFontInfo(dialogFont("System", 10)).family().toStdString(), "Noto Sans CJK SC");
        RECT client;
        GetClientRect(dialog().m_hWnd, &client);
        EXPECT_EQ(client.right, 480);
        EXPECT_EQ(client.bottom, 300);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ChildResult child = runChildTest(name, {{"FONTCONFIG_FILE", fontsSeeing(path("fonts.conf"), path("font-cache"), kNotoCjk)}});
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.errors;
}

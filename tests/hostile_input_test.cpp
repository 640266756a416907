// Input a person may give on purpose or by accident: rounds typed or pasted as text
// that is no plain number, and paths with format directives, blanks, line breaks,
// bytes that are not UTF-8, and at the length limits. Each run goes forward and back
// through the real buttons, and every file comes back.
#include "Expected.h"
#include "QtInput.h"
#include "Rows.h"
#include "RunTest.h"

#include "res/resource.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Concatenates text the given number of times; below it builds a name of 85 three-byte characters.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The one box expected when the input check refuses a run.
const std::string kCheckInput = "检查输入文件名及圈数";

} // namespace

class HostileInputTest : public RunTest {
protected:
    // Empties the box, then waits until the edit has focus before typing or pasting, since keys
    // sent earlier would land elsewhere and the box would read short.
    void enterRounds(const std::string& text, bool paste)
    {
        setRounds("");
        ::SetFocus(dialog().m_roundsEdit.m_hWnd);
        ASSERT_TRUE(pumpUntil([this] { return focusedWindow() == dialog().m_roundsEdit.m_hWnd; }));
        paste ? pasteText(text) : typeText(text);
    }
};


struct RoundsEntry {
    const char* name;
    const char* text;
    // Typed text goes through the box's digit filter and pasted text does not: ' 12abc' typed
    // reads '12', but pasted it reads ' 12abc'.
    bool paste;
    const char* boxReads; // the box filters typed characters only
    std::optional<int> rounds; // none: the input check refuses the run
};
using RoundsAreWhatTheirLeadingNumberSays = RowsOf<HostileInputTest, RoundsEntry>;

TEST_P(RoundsAreWhatTheirLeadingNumberSays, AndEveryFileComesBack)
{
    const RoundsEntry& row = GetParam();
    // Fixed seeds 1 and 2 give two different contents that are the same on every test run.
    const std::string a = randomBytes(3000, 1), b = randomBytes(70000, 2);
    for (FlipMode mode : {FLIP_MODE_DEFAULT, FLIP_MODE_ENHANCED}) {
        SCOPED_TRACE(std::string(row.paste ? "pasted " : "typed ") + "\"" + row.text + "\"" +
                     (mode == FLIP_MODE_DEFAULT ? " default" : " enhanced"));
        // Both files are rewritten for each mode. Refused rows never flip them, and the other rows
        // flip them back with the backward run.
        writeFile(path("a"), a);
        writeFile(path("b"), b);
        setTargets({path("a"), path("b")}, TARGET_FILES);
        g_flipMode = mode;
        enterRounds(row.text, row.paste);
        EXPECT_EQ(controlText(IDC_ROUNDS), row.boxReads);
        boxes.clear();

        ASSERT_TRUE(run(IDC_FORWARD));
        // When the check refuses the run, its box must be the only one, and both files must be
        // left byte for byte.
        if (!row.rounds) {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{kCheckInput});
            EXPECT_TRUE(readFile(path("a")) == a && readFile(path("b")) == b);
            continue;
        }
        EXPECT_EQ(g_rounds, *row.rounds);
        for (const auto& [name, content] : {std::pair{"a", a}, std::pair{"b", b}}) {
            // The default mode must match shifted and the enhanced mode rotated by the same round
            // count. For example, pasted '-5' runs -5 rounds, while typed '-5' runs 5 because the
            // box dropped the '-'.
            std::string expected = mode == FLIP_MODE_DEFAULT ? shifted(content, *row.rounds) : rotated(content, *row.rounds);
            EXPECT_TRUE(readFile(path(name)) == expected) << name;
        }
        // The backward run uses the same rounds that the forward run left in g_rounds, and it must
        // restore both files exactly.
        ASSERT_TRUE(run(IDC_BACKWARD));
        EXPECT_EQ(g_rounds, *row.rounds);
        EXPECT_TRUE(readFile(path("a")) == a);
        EXPECT_TRUE(readFile(path("b")) == b);
    }
}

// The rows follow the leading number: pasted ' 12abc' gives 12 and '+7' gives 7. A pasted
// full-width digit still runs, with 0 rounds, but typed it is filtered out and the empty box is
// refused.
INSTANTIATE_TEST_SUITE_P(
    HostileInput, RoundsAreWhatTheirLeadingNumberSays,
    ::testing::Values(RoundsEntry{"nothing pasted", "", true, "", std::nullopt},
                      RoundsEntry{"12abc with a blank pasted", " 12abc", true, " 12abc", 12},
                      RoundsEntry{"12abc with a blank typed", " 12abc", false, "12", 12},
                      RoundsEntry{"minus 5 pasted", "-5", true, "-5", -5}, RoundsEntry{"minus 5 typed", "-5", false, "5", 5},
                      RoundsEntry{"plus 7 pasted", "+7", true, "+7", 7},
                      // modulo 2^32
                      RoundsEntry{"30 digits pasted", "123456789012345678901234567890", true, "123456789012345678901234567890", 1312754386},
                      RoundsEntry{"30 digits typed", "123456789012345678901234567890", false, "123456789012345678901234567890", 1312754386},
                      RoundsEntry{"a full-width 2 pasted", "２", true, "２", 0},
                      RoundsEntry{"a full-width 2 typed", "２", false, "", std::nullopt}),
    RowName());

// These names hold printf directives, runs of blanks, a line break, bytes that are not UTF-8, and
// 255 bytes as ASCII or as 85 three-byte characters.
const std::string kOddNames[] = {
    "100%s%d%n%%.txt",
    "  blanks  in  it  ",
    "a line\nbreak",
    std::string("not utf-8 \xff\xfe\xc3("),
    std::string(255, 'n'),
    repeated("长", 85), // 255 bytes in 85 characters
};

struct OddPath {
    const char* name;
    std::string file; // in the test's folder; empty for a path of 4000 bytes
};
using OddPaths = RowsOf<HostileInputTest, OddPath>;

TEST_P(OddPaths, AreFlippedForwardAndBackAndNamedUnchanged)
{
    std::string file = GetParam().file.empty() ? "" : path(GetParam().file);
    if (file.empty()) {
        file = path("long");
        // Adds 250-byte folder levels until the path is within 260 bytes of 4000, creates them,
        // then pads the final name with 'f' to exactly 4000 bytes. By this arithmetic the final
        // name is between 9 and 259 bytes long.
        while (file.size() < 4000 - 260)
            file += "/" + std::string(250, 'd');
        fs::create_directories(file);
        file += '/';
        file.append(4000 - file.size(), 'f');
        ASSERT_EQ(file.size(), 4000u);
    }

    const std::string content = randomBytes(5000, 3);
    for (FlipMode mode : {FLIP_MODE_DEFAULT, FLIP_MODE_ENHANCED}) {
        const char* way = mode == FLIP_MODE_DEFAULT ? "以内置默认方式" : "以增强鸡肋方式";
        SCOPED_TRACE(mode == FLIP_MODE_DEFAULT ? " default" : " enhanced");
        writeFile(file, content);
        setTargets({file}, TARGET_FILES);
        g_flipMode = mode;
        setRounds("3");
        boxes.clear();
        // The report is emptied so it holds only this mode's two lines.
        dialog().m_reportText.Empty();

        ASSERT_TRUE(run(IDC_FORWARD));
        // Three rounds must change the content, or the round trip would prove nothing.
        EXPECT_FALSE(readFile(file) == content);
        ASSERT_TRUE(run(IDC_BACKWARD));

        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"完成", "完成"}));
        EXPECT_TRUE(readFile(file) == content);
        std::string report;
        // One line is expected per run, the forward run first: the mode's text, the path
        // unchanged, the direction word, then the round count.
        for (const char* direction : {"后", "前"})
            report.append("\n").append(way).append(file).append("被").append(direction).append("翻了3圈");
        EXPECT_EQ(dialog().m_reportText.str(), report);
    }
}

INSTANTIATE_TEST_SUITE_P(HostileInput, OddPaths,
                         ::testing::Values(OddPath{"format directives", kOddNames[0]}, OddPath{"blanks", kOddNames[1]},
                                           OddPath{"a line break", kOddNames[2]}, OddPath{"not UTF-8", kOddNames[3]},
                                           OddPath{"255 bytes", kOddNames[4]}, OddPath{"255 bytes in 85 characters", kOddNames[5]},
                                           OddPath{"a path of 4000 bytes", ""}),
                         RowName());

// The same names inside a folder whose own name has them too: the walk's lines name it
// unchanged.
TEST_F(HostileInputTest, OddNamesInAnOddlyNamedFolderAreWalkedAndNamedUnchanged)
{
    const std::string content = randomBytes(5000, 3);
    const auto& names = kOddNames;
    // The folder's own name holds a directive, a line break and a byte that is not UTF-8.
    std::string folder = path("folder %s \n\xff");
    fs::create_directories(folder);
    for (const std::string& name : names)
        writeFile(folder + "/" + name, content);
    setTargets({folder}, TARGET_FOLDER);
    g_flipMode = FLIP_MODE_DEFAULT;
    setRounds("5");
    boxes.clear();
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(messageLines()[1], "开始处理" + folder + "/*.*");
    ASSERT_TRUE(run(IDC_BACKWARD));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"完成", "完成"}));
    for (const std::string& name : names)
        EXPECT_TRUE(readFile(folder + "/" + name) == content) << name;
}

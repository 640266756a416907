// Input a person may give on purpose or by accident: rounds typed or pasted as text
// that is no plain number, and paths with format directives, blanks, line breaks,
// bytes that are not UTF-8, and at the length limits. Each run goes forward and back
// through the real buttons, and every file comes back.
#include "QtInput.h"
#include "RunTest.h"

#include "res/resource.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::string shifted(std::string bytes, int rounds)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) + rounds % 12);
    return bytes;
}

// Rounds that are negative or more than the file's length leave it as it was.
std::string rotated(const std::string& bytes, int rounds)
{
    if (rounds < 0 || static_cast<size_t>(rounds) > bytes.size())
        return bytes;
    return bytes.substr(static_cast<size_t>(rounds)) + bytes.substr(0, static_cast<size_t>(rounds));
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const std::string kCheckInput = "检查输入文件名及圈数";

} // namespace

class HostileInputTest : public RunTest {
protected:
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    void enterRounds(const std::string& text, bool paste)
    {
        setRounds("");
        ::SetFocus(dialog().m_roundsEdit.m_hWnd);
        ASSERT_TRUE(pumpUntil([this] { return focusedWindow() == dialog().m_roundsEdit.m_hWnd; }));
        paste ? pasteText(text) : typeText(text);
    }
};

TEST_F(HostileInputTest, RoundsAreWhatTheirLeadingNumberSaysAndEveryFileComesBack)
{
    struct Row {
        const char* text;
        bool paste;
        const char* boxReads; // the box filters typed characters only
        std::optional<int> rounds; // none: the input check refuses the run
    } rows[] = {
        {"", true, "", std::nullopt},
        {" 12abc", true, " 12abc", 12},
        {" 12abc", false, "12", 12},
        {"-5", true, "-5", -5},
        {"-5", false, "5", 5},
        {"+7", true, "+7", 7},
        {"123456789012345678901234567890", true, "123456789012345678901234567890", 1312754386}, // modulo 2^32
        {"123456789012345678901234567890", false, "123456789012345678901234567890", 1312754386},
        {"２", true, "２", 0},
        {"２", false, "", std::nullopt},
    };
    const std::string a = randomBytes(3000, 1), b = randomBytes(70000, 2);
    for (const Row& row : rows) {
        for (FlipMode mode : {FLIP_MODE_DEFAULT, FLIP_MODE_ENHANCED}) {
            SCOPED_TRACE(std::string(row.paste ? "pasted " : "typed ") + "\"" + row.text + "\"" +
                         (mode == FLIP_MODE_DEFAULT ? " default" : " enhanced"));
            writeFile(path("a"), a);
            writeFile(path("b"), b);
            setTargets({path("a"), path("b")}, TARGET_FILES);
            g_flipMode = mode;
            enterRounds(row.text, row.paste);
            EXPECT_EQ(controlText(IDC_ROUNDS), row.boxReads);
            boxes.clear();

            ASSERT_TRUE(run(IDC_FORWARD));
            if (!row.rounds) {
                EXPECT_EQ(boxTexts(), std::vector<std::string>{kCheckInput});
                EXPECT_TRUE(readFile(path("a")) == a && readFile(path("b")) == b);
                continue;
            }
            EXPECT_EQ(g_rounds, *row.rounds);
            for (const auto& [name, content] : {std::pair{"a", a}, std::pair{"b", b}}) {
                std::string expected = mode == FLIP_MODE_DEFAULT ? shifted(content, *row.rounds) : rotated(content, *row.rounds);
                EXPECT_TRUE(readFile(path(name)) == expected) << name;
            }
            ASSERT_TRUE(run(IDC_BACKWARD));
            EXPECT_EQ(g_rounds, *row.rounds);
            EXPECT_TRUE(readFile(path("a")) == a);
            EXPECT_TRUE(readFile(path("b")) == b);
        }
    }
}

TEST_F(HostileInputTest, OddPathsAreFlippedForwardAndBackAndNamedUnchanged)
{
    std::string longPath = path("long");
    while (longPath.size() < 4000 - 260)
        longPath += "/" + std::string(250, 'd');
    fs::create_directories(longPath);
    longPath += '/';
    longPath.append(4000 - longPath.size(), 'f');
    ASSERT_EQ(longPath.size(), 4000u);

    const std::string names[] = {
        "100%s%d%n%%.txt",
        "  blanks  in  it  ",
        "a line\nbreak",
        std::string("not utf-8 \xff\xfe\xc3("),
        std::string(255, 'n'),
        repeated("长", 85), // 255 bytes in 85 characters
    };
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(path(name));
    files.push_back(longPath);

    const std::string content = randomBytes(5000, 3);
    for (FlipMode mode : {FLIP_MODE_DEFAULT, FLIP_MODE_ENHANCED}) {
        const char* way = mode == FLIP_MODE_DEFAULT ? "以内置默认方式" : "以增强鸡肋方式";
        for (const std::string& file : files) {
            SCOPED_TRACE(file.substr(0, 80) + (mode == FLIP_MODE_DEFAULT ? " default" : " enhanced"));
            writeFile(file, content);
            setTargets({file}, TARGET_FILES);
            g_flipMode = mode;
            setRounds("3");
            boxes.clear();
            dialog().m_reportText.Empty();

            ASSERT_TRUE(run(IDC_FORWARD));
            EXPECT_FALSE(readFile(file) == content);
            ASSERT_TRUE(run(IDC_BACKWARD));

            EXPECT_EQ(boxTexts(), (std::vector<std::string>{"完成", "完成"}));
            EXPECT_TRUE(readFile(file) == content);
            std::string report;
            for (const char* direction : {"后", "前"})
                report.append("\n").append(way).append(file).append("被").append(direction).append("翻了3圈");
            EXPECT_EQ(dialog().m_reportText.str(), report);
        }
    }

    // The same names inside a folder whose own name has them too: the walk's lines name
    // it unchanged.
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

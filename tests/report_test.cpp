/*
 * Tests the dialog's report button, which appends a block to a report file in the start directory
 * and clears the dialog's report text. Each block holds a fixed timestamp, a space, and the text
 * converted to GBK with "\n" written as "\r\n". SetUp pins the time zone to UTC and the clock seam
 * to one instant so every block carries kStamp, and TearDown puts the time zone back. Row tests
 * check that paths reach the file byte for byte, and that each kind of failed write leaves both
 * the text and the file as they were.
 */
#include "Expected.h"
#include "FlipTest.h"
#include "Rows.h"

#include "platform/Seams.h"
#include "res/resource.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// GBK bytes of the two halves of a forward line in the default mode.
const std::string kForwardDefaultGbk = "\xD2\xD4\xC4\xDA\xD6\xC3\xC4\xAC\xC8\xCF\xB7\xBD\xCA\xBD";
const std::string kFlippedFiveGbk = "\xB1\xBB\xC7\xB0\xB7\xAD\xC1\xCB\x35\xC8\xA6";
// Matches the clock seam set in SetUp: 2009-08-15 14:03:07 UTC printed as month/day/two-digit
// year, so "08/15/09".
const std::string kStamp = "08/15/09 14:03:07";
const char kSuccess[] = "生成了\"工作报告\"";

// Builds the bytes one press appends. For example, block("\r\nline") gives "\r\n\r\n08/15/09
// 14:03:07 \r\nline\r\n\r\n", and empty text still yields a block.
std::string block(const std::string& gbkLines) { return "\r\n\r\n" + kStamp + " " + gbkLines + "\r\n\r\n"; }

} // namespace

class ReportTest : public FlipTest {
protected:
    void SetUp() override
    {
        FlipTest::SetUp();
        // The old TZ is kept so TearDown can restore it exactly, and can unset it if it was never
        // set.
        const char* tz = std::getenv("TZ");
        m_previousTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        // Setting TZ to UTC and calling tzset makes local-time formatting of the seam's time give
        // the same fields timegm was fed.
        setenv("TZ", "UTC", 1);
        tzset();
        // tm_mon counts from zero, so 7 is August, and timegm reads the fields as UTC.
        platform::seams().clock = [] {
            std::tm t{};
            t.tm_year = 2009 - 1900;
            t.tm_mon = 7;
            t.tm_mday = 15;
            t.tm_hour = 14;
            t.tm_min = 3;
            t.tm_sec = 7;
            return timegm(&t);
        };
        // Taken from g_startDir before any test calls chdir, so reportPath stays fixed even after
        // the working directory moves.
        m_startDir = g_startDir;
    }

    void TearDown() override
    {
        if (m_previousTz)
            setenv("TZ", m_previousTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FlipTest::TearDown();
    }

    // The tests check the file and the dialog right after this call, so the click has to be
    // handled before it returns.
    void press() { SendMessageA(GetDlgItem(dialog().m_hWnd, IDC_REPORT), BM_CLICK, 0, 0); }
    std::string reportPath() const { return m_startDir + "/工作报告.txt"; }
    std::string report() const { return readFile(reportPath()); }
    static std::string currentDir()
    {
        char buffer[4096];
        // If getcwd fails, this returns an empty string instead of a path.
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }

    std::string m_startDir;

private:
    std::optional<std::string> m_previousTz;
};


// A successful press writes output matching the golden file byte for byte, empties the text and
// shows exactly one information box.
TEST_F(ReportTest, WorkedExampleCreatesTheFileByteForByte)
{
    ASSERT_FALSE(fs::exists(reportPath()));
    dialog().m_reportText = "\n以内置默认方式D:\\work\\b.doc被前翻了5圈\n以内置默认方式D:\\work\\a.txt被前翻了5圈";
    press();
    EXPECT_EQ(report(), readFile(goldenPath("worked_example.txt")));
    EXPECT_TRUE(dialog().m_reportText.IsEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSuccess);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
}

// Content already in the file, even a byte that is not UTF-8, is kept. The second press finds the
// text already cleared and appends block("").
TEST_F(ReportTest, EveryPressAppendsOneBlockAfterTheLastByte)
{
    writeFile(reportPath(), "earlier\xFF");
    dialog().m_reportText = "\nline";
    press();
    press();
    EXPECT_EQ(report(), "earlier\xFF" + block("\r\nline") + block(""));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kSuccess);
}

// Each row gives the path as typed into the text and the bytes expected in the file; name labels
// the row.
struct ReportedPath {
    const char* name;
    std::string path;
    std::string bytes;
};
using PathsReachTheFileUnchanged = RowsOf<ReportTest, ReportedPath>;

// Percent signs pass through untouched, a character outside GBK becomes a four-byte sequence, and
// bytes that are not UTF-8 are copied as they are.
TEST_P(PathsReachTheFileUnchanged, AlsoOutsideGbk)
{
    const ReportedPath& row = GetParam();
    dialog().m_reportText = "\n以内置默认方式" + row.path + "被前翻了5圈";
    press();
    EXPECT_EQ(report(), block("\r\n" + kForwardDefaultGbk + row.bytes + kFlippedFiveGbk));
}

INSTANTIATE_TEST_SUITE_P(
    Report, PathsReachTheFileUnchanged,
    ::testing::Values(ReportedPath{"percent signs", "/tmp/100%s%d%n.txt", "/tmp/100%s%d%n.txt"},
                      ReportedPath{"a character outside GBK", "/tmp/\xF0\x9F\x98\x80.txt", "/tmp/\x94\x39\xFC\x36.txt"},
                      ReportedPath{"bytes that are not UTF-8", "/tmp/\xB0\xA1\xFF", "/tmp/\xB0\xA1\xFF"},
                      ReportedPath{"a character outside the BMP next to GBK text", "/tmp/目录\xF0\x9F\x98\x80",
                                   "/tmp/\xC4\xBF\xC2\xBC\x94\x39\xFC\x36"},
                      ReportedPath{"the euro sign, one byte in GBK", "/tmp/价\xE2\x82\xAC" "5.txt", "/tmp/\xBC\xDB\x80" "5.txt"}),
    RowName());

// The press must write into m_startDir and not into the current directory, and afterwards the
// working directory is m_startDir.
TEST_F(ReportTest, PressFromAnotherDirectoryWritesIntoTheStartDirectoryAndStaysThere)
{
    fs::create_directory(path("walked"));
    ASSERT_EQ(chdir(path("walked").c_str()), 0);
    dialog().m_reportText = "\nline";
    press();
    EXPECT_EQ(report(), block("\r\nline"));
    EXPECT_FALSE(fs::exists(path("walked/工作报告.txt")));
    EXPECT_EQ(currentDir(), m_startDir);
}

// Whatever stops a press, the text stays for the next one, and the file keeps exactly
// what it held.
enum class Breakage { StartDirMoved, ReadOnlyReport, ReadOnlyStartDir, FullDisk, LimitInTheBlock, LimitInANewFile };
struct FailedPress {
    const char* name;
    std::string before; // the file's content, or "-" when there is none
    Breakage breakage;
    const char* message;
};
using AFailedPress = RowsOf<ReportTest, FailedPress>;

// breakIt runs just before the first press and mendIt just after it, so the second press must
// succeed and append exactly one block after the untouched content.
TEST_P(AFailedPress, KeepsTheTextAndTheFile)
{
    const FailedPress& row = GetParam();
    const std::string moved = m_startDir + "-moved";
    rlimit previousLimit{};
    // The old limit is saved so mendIt can restore it; limitFileSize lowers only the soft limit.
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    auto limitFileSize = [&](rlim_t bytes) {
        rlimit limit = previousLimit;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    std::function<void()> breakIt, mendIt;
    switch (row.breakage) {
    case Breakage::StartDirMoved:
        breakIt = [&] { fs::rename(m_startDir, moved); };
        mendIt = [&] { fs::rename(moved, m_startDir); };
        break;
    case Breakage::ReadOnlyReport:
        breakIt = [&] { fs::permissions(reportPath(), fs::perms::owner_read); };
        mendIt = [&] { fs::permissions(reportPath(), fs::perms::owner_read | fs::perms::owner_write); };
        break;
    case Breakage::ReadOnlyStartDir:
        breakIt = [&] { fs::permissions(m_startDir, fs::perms::owner_read | fs::perms::owner_exec); };
        mendIt = [&] { fs::permissions(m_startDir, fs::perms::owner_all); };
        break;
    case Breakage::FullDisk:
        // Writes through a link to /dev/full fail for lack of space. Removing the link leaves no
        // report file behind.
        breakIt = [&] { fs::create_symlink("/dev/full", reportPath()); };
        mendIt = [&] { fs::remove(reportPath()); };
        break;
    // The limit fails the write; it must not end the program.
    case Breakage::LimitInTheBlock:
    case Breakage::LimitInANewFile:
        // A 10-byte cap lets writes start after "old" but stops them partway through the block. A
        // 1-byte cap stops a file the press has just created.
        breakIt = [&] { limitFileSize(row.breakage == Breakage::LimitInTheBlock ? 10 : 1); };
        mendIt = [&] { setrlimit(RLIMIT_FSIZE, &previousLimit); };
        break;
    }
    const std::string text = "\n以内置默认方式/tmp/a被前翻了5圈";
    const std::string bytes = block("\r\n" + kForwardDefaultGbk + "/tmp/a" + kFlippedFiveGbk);
    if (row.before != "-")
        writeFile(reportPath(), row.before);
    const std::string before = row.before == "-" ? "" : row.before;
    dialog().m_reportText = text;

    breakIt();
    press();
    mendIt();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, row.message);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(dialog().m_reportText.str(), text);
    EXPECT_EQ(report(), before);
    if (row.before == "-") {
        // symlink_status is used so that a dangling link also counts as a leftover file.
        EXPECT_FALSE(fs::exists(fs::symlink_status(reportPath()))) << "no file is left where there was none";
    }

    press();
    EXPECT_EQ(report(), before + bytes);
    EXPECT_TRUE(dialog().m_reportText.IsEmpty());
    EXPECT_EQ(boxes.back().text, kSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Report, AFailedPress,
    ::testing::Values(FailedPress{"the start directory was moved", "-", Breakage::StartDirMoved, "创建报告失败,不知道你搞了什么"},
                      FailedPress{"a read-only report file", "old", Breakage::ReadOnlyReport, "无法创建文件"},
                      FailedPress{"a read-only start directory", "-", Breakage::ReadOnlyStartDir, "无法创建文件"},
                      FailedPress{"a full disk", "-", Breakage::FullDisk, "无法创建文件"},
                      FailedPress{"a file size limit reached in the middle of the block", "old", Breakage::LimitInTheBlock, "无法创建文件"},
                      FailedPress{"a file size limit reached in a file made by the press", "-", Breakage::LimitInANewFile, "无法创建文件"}),
    RowName());

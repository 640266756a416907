/*
 * SetUp gives each test a private temp folder, points XDG_STATE_HOME into it and changes into it.
 * It also replaces the platform seams with lambdas that record message boxes, choosers, launches
 * and beeps, and opens the main dialog as theApp's main window. TearDown reverses this: it closes
 * the dialog, returns to the previous directory, restores owner permissions so remove_all can
 * delete what a test locked, and clears the seams SetUp does not set. The other helpers read
 * files, dialog lists and child box logs for assertions.
 */
#include "FlipTest.h"

#include "engine/RemainingCounter.h"
#include "platform/ApplicationHost.h"
#include "platform/Seams.h"
#include "res/resource.h"
#include "ui/FlipApp.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

void FlipTest::SetUp()
{
    // A child process may be given a parent folder for its own and a state directory
    // to share (FLIP_TEST_ROOT, FLIP_SHARED_STATE), so its parent can clean up after a
    // kill and see what it left.
    const char* root = std::getenv("FLIP_TEST_ROOT");
    // mkdtemp rewrites the XXXXXX in place, so after success the pattern names the created folder;
    // a failed ASSERT ends SetUp.
    std::string pattern = (root ? fs::path(root) : fs::temp_directory_path()).string() + "/flip-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    const char* sharedState = std::getenv("FLIP_SHARED_STATE");
    // With FLIP_SHARED_STATE set, stateDir() and tempFilePath() still name m_dir/state/flip, not
    // the shared folder.
    setenv("XDG_STATE_HOME", sharedState ? sharedState : (m_dir + "/state").c_str(), 1);
    char cwd[4096];
    // Falls back to /tmp when getcwd fails, so TearDown always has a directory to return to.
    m_previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(chdir(m_dir.c_str()), 0);

    // Every test has a new remaining box, which shows no count yet.
    RemainingCounter::Reset();

    platform::Seams& s = platform::seams();
    s.messageBox = [this](const platform::MessageBoxRequest& request) {
        // Each box is answered IDOK. It is recorded before onBox runs, so the callback sees it as
        // boxes.back().
        boxes.push_back({request.text, request.caption, request.type});
        // A child process started by runChildTest tells its parent what it showed.
        if (const char* log = std::getenv("FLIP_CHILD_BOXES")) {
            std::ofstream out(log, std::ios::app | std::ios::binary);
            // Each text is ended by a NUL and appended, which is the format childBoxes splits back
            // apart.
            out << request.text << '\0';
        }
        if (onBox)
            onBox(boxes.back());
        return IDOK;
    };
    s.openFiles = [this](const platform::OpenFileRequest&) { return filesToChoose; };
    s.chooseFolder = [this](const platform::FolderRequest&) { return folderToChoose; };
    s.launch = [this](const std::vector<std::string>& argv, std::function<void(bool)>) {
        launched.push_back(argv);
        return true;
    };
    s.beep = [this](UINT) { ++beeps; };

    theApp.SetDialogBkColor(kDialogBackground, kDialogText);
    openDialog();
}

void FlipTest::openDialog()
{
    m_dialog = new CFlipDlg;
    theApp.m_pMainWnd = m_dialog;
    ASSERT_TRUE(m_dialog->Create(IDD_MAIN));
}

void FlipTest::closeDialog()
{
    if (m_dialog) {
        m_dialog->DestroyWindow();
        delete m_dialog;
        m_dialog = nullptr;
    }
    theApp.m_pMainWnd = nullptr;
    platform::ApplicationHost::processEvents();
}

void FlipTest::TearDown()
{
    closeDialog();
    if (chdir(m_previousDir.c_str()) != 0)
        chdir("/tmp");
    std::error_code ignored;
    // The root comes first, and the iterator visits each folder before its contents, so added
    // permissions let it descend; nofollow leaves link targets untouched.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(m_dir, fs::directory_options::skip_permission_denied, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    fs::remove_all(m_dir, ignored);
    // SetUp sets the other seams again for each test, but it never sets clock or listingFolder, so
    // a test's values are cleared here.
    platform::seams().clock = nullptr;
    platform::seams().listingFolder = nullptr;
}

void FlipTest::writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string FlipTest::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string FlipTest::randomBytes(size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, so expected results are repeatable.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

bool FlipTest::pumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    platform::ApplicationHost::runUntil(condition, milliseconds);
    // Re-evaluates the condition after the loop, so false means time ran out first.
    return condition();
}

std::vector<std::string> FlipTest::messageLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_dialog->m_messageList.GetCount(); ++i) {
        CString line;
        m_dialog->m_messageList.GetText(i, line);
        lines.push_back(line.str());
    }
    return lines;
}

std::vector<std::string> FlipTest::targetEntries()
{
    std::vector<std::string> entries;
    for (int i = 0; i < g_targetList.GetCount(); ++i) {
        CString entry;
        g_targetList.GetText(i, entry);
        entries.push_back(entry.str());
    }
    return entries;
}

std::string FlipTest::controlText(int id) const
{
    CString text;
    m_dialog->GetDlgItem(id)->GetWindowText(text);
    return text.str();
}

std::vector<std::string> FlipTest::childBoxes(const std::string& logPath)
{
    std::vector<std::string> texts;
    std::string all = readFile(logPath);
    // A trailing fragment without a NUL is dropped; for example, "a\0b\0c" yields {"a", "b"}.
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos)
            break;
        texts.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return texts;
}

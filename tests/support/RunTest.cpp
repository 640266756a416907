/*
 * Drives the main dialog through its real controls for run tests. It waits for a run by pumping
 * user-interface events until the dialog reports no run active. SetUp resets the shared run
 * globals after the base fixture's setup, and TearDown waits for any run to end before the base
 * fixture tears down.
 */
#include "RunTest.h"

#include "res/resource.h"

void RunTest::SetUp()
{
    FlipTest::SetUp();
    g_rounds = 0;
    g_targetKind = TARGET_FILES;
    g_flipMode = FLIP_MODE_DEFAULT;
    g_itemCount = 0;
}

void RunTest::TearDown()
{
    EXPECT_TRUE(waitForRunEnd()) << "a run was still working";
    FlipTest::TearDown();
}

void RunTest::setTargets(const std::vector<std::string>& entries, TargetKind kind)
{
    g_targetList.ResetContent();
    for (const std::string& entry : entries)
        g_targetList.AddString(entry.c_str());
    g_targetKind = kind;
    // The item count always matches the number of entries just added.
    g_itemCount = static_cast<int>(entries.size());
}

void RunTest::setRounds(const std::string& text) { dialog().m_roundsEdit.SetWindowText(text.c_str()); }

void RunTest::setIncludeSubfolders(int value)
{
    dialog().m_includeSubfolders = value;
    // UpdateData(FALSE) copies the member into the check box so both agree.
    dialog().UpdateData(FALSE);
}

void RunTest::click(int id) { ::SendMessageA(::GetDlgItem(dialog().m_hWnd, id), BM_CLICK, 0, 0); }

bool RunTest::run(int startButton)
{
    click(startButton);
    return waitForRunEnd();
}

bool RunTest::waitForRunEnd()
{
    // Returns false if pumping gives up before the dialog stops reporting an active run.
    return pumpUntil([this] { return !dialog().RunActive(); });
}

const std::vector<int>& RunTest::mainDialogControls()
{
    static const std::vector<int> ids = {
        IDC_MODE_ENHANCED, IDC_FORWARD, IDC_BACKWARD, IDC_SELECT_FILES, IDC_SELECT_FOLDER, IDC_BASIC_INFO,
        IDC_CONTACT, IDC_ROUNDS, IDC_QUIT, IDC_MODE_DEFAULT, IDC_MESSAGES, IDC_SUBFOLDERS,
        IDC_REPORT, IDC_ABOUT, IDC_TARGETS, IDC_REMAINING,
    };
    return ids;
}

std::vector<int> RunTest::disabledControls()
{
    std::vector<int> disabled;
    // Disabled ids come out in mainDialogControls order, so tests can compare them against a fixed
    // list.
    for (int id : mainDialogControls())
        if (!::IsWindowEnabled(::GetDlgItem(dialog().m_hWnd, id)))
            disabled.push_back(id);
    return disabled;
}

bool RunTest::dialogVisible() { return ::IsWindowVisible(dialog().m_hWnd); }

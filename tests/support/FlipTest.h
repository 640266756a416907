// One fixture for the program's tests: a temp folder of its own (also the state
// directory), the real main dialog shown modeless offscreen, and every message box,
// chooser, launch and beep answered and recorded here.
#pragma once

#include "RunFolder.h"
#include "ui/FlipDlg.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    UINT type;
};

class FlipTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    std::string stateDir() const { return m_dir + "/state/flip"; }
    std::string tempFilePath() const { return stateDir() + "/wintemp.dat"; }
    // Where a test keeps a picture or file for people to look at afterwards; it ends up
    // in build/test-artifacts.
    static std::string artifactPath(const std::string& name) { return runFolderPath("artifacts/" + name); }
    // A file of tests/golden.
    static std::string goldenPath(const std::string& name) { return runFolderPath("golden/" + name); }

    static void writeFile(const std::string& path, const std::string& bytes);
    static std::string readFile(const std::string& path);
    static std::string randomBytes(size_t size, unsigned seed = 1);

    // Handles events until the condition holds; false on time-out.
    static bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 20000);

    std::vector<std::string> messageLines() const; // top down
    std::vector<std::string> boxTexts() const       // the boxes shown, in order
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
    static std::vector<std::string> targetEntries(); // the target list, in order
    // The texts of the boxes a child process showed (see runChildTest), in order.
    static std::vector<std::string> childBoxes(const std::string& logPath);
    std::string controlText(int id) const;

    CFlipDlg& dialog() { return *m_dialog; }
    // The dialog is opened by SetUp; a test may close it and open a new one, as a
    // program started again would.
    void openDialog();
    void closeDialog();

    std::vector<RecordedBox> boxes;
    // Called for each message box before it is answered (it may, for instance, unblock a worker).
    std::function<void(const RecordedBox&)> onBox;
    std::vector<std::vector<std::string>> launched;
    std::optional<std::vector<std::string>> filesToChoose;
    std::optional<std::string> folderToChoose;
    int beeps = 0;

private:
    std::string m_dir;
    std::string m_previousDir;
    CFlipDlg* m_dialog = nullptr;
};

// The folder walks: what they hand to the transforms, what they log, where they leave
// the current directory, and how they end on unreadable folders and link loops.
#include "Expected.h"
#include "Rows.h"
#include "RunTest.h"

#include "platform/Seams.h"
#include "res/resource.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string currentDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

class WalkTest : public RunTest {
protected:
    // work/{a.txt, b.txt, sub/c.txt}
    void makeTree()
    {
        work = path("work");
        fs::create_directories(work + "/sub");
        writeFile(work + "/a.txt", "alpha");
        writeFile(work + "/b.txt", "bravo");
        writeFile(work + "/sub/c.txt", "charlie");
    }

    std::string work;
};


struct Descending {
    const char* name;
    int includeSubfolders;
    bool subfolderProcessed;
};
using TreeIsWalked = RowsOf<WalkTest, Descending>;

TEST_P(TreeIsWalked, DepthFirstWhileTheOptionIsOneAndFlatOtherwise)
{
    const Descending& c = GetParam();
    makeTree();
    setIncludeSubfolders(c.includeSubfolders);

    dialog().ShiftFolderForward(work.c_str(), 1);

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
    EXPECT_EQ(readFile(work + "/b.txt"), shifted("bravo", 1));
    EXPECT_EQ(readFile(work + "/sub/c.txt"), c.subfolderProcessed ? shifted("charlie", 1) : "charlie");
    if (c.subfolderProcessed) {
        EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + work + "/sub/*.*", "开始处理" + work + "/*.*"}));
        EXPECT_TRUE(boxes.empty());
    } else {
        // The subfolder is entered, found not to be walked, and handed on as a file.
        EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + work + "/*.*"}));
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{skippedMessage(work + "/sub")}));
    }
    EXPECT_EQ(currentDirectory(), work + "/sub");
}

INSTANTIATE_TEST_SUITE_P(Walk, TreeIsWalked,
                         ::testing::Values(Descending{"descending", 1, true}, Descending{"not descending", 0, false}), RowName());

struct EmptyWalk {
    const char* name;
    void (CFlipDlg::*walk)(CString, int);
    const char* given; // appended to the folder's path
    const char* logged;
};
using EachWalkLogsItsFolderOnce = RowsOf<WalkTest, EmptyWalk>;

TEST_P(EachWalkLogsItsFolderOnce, AndAnEmptyFolderAsksNothing)
{
    const EmptyWalk& c = GetParam();
    std::string empty = path("empty");
    fs::create_directory(empty);
    (dialog().*c.walk)((empty + c.given).c_str(), 3);
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + empty + c.logged}));
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Walk, EachWalkLogsItsFolderOnce,
    ::testing::Values(EmptyWalk{"ShiftFolderForward", &CFlipDlg::ShiftFolderForward, "", "/*.*"},
                      EmptyWalk{"ShiftFolderBackward", &CFlipDlg::ShiftFolderBackward, "", "/*.*"},
                      EmptyWalk{"RotateFolderForward", &CFlipDlg::RotateFolderForward, "", "/*.*"},
                      EmptyWalk{"RotateFolderBackward", &CFlipDlg::RotateFolderBackward, "", "/"},
                      EmptyWalk{"separator appended to a trailing one", &CFlipDlg::ShiftFolderForward, "/", "//*.*"},
                      EmptyWalk{"backward rotation, trailing separator", &CFlipDlg::RotateFolderBackward, "/", "//"}),
    RowName());

struct WalkPair {
    const char* name;
    void (CFlipDlg::*forward)(CString, int);
    void (CFlipDlg::*backward)(CString, int);
};
using ForwardThenBackwardRestoresEveryFile = RowsOf<WalkTest, WalkPair>;

TEST_P(ForwardThenBackwardRestoresEveryFile, DotFilesAndNamesWithoutExtensionIncluded)
{
    const WalkPair& c = GetParam();
    const std::vector<std::string> names = {"a.txt", ".hidden", "README", "sub/c.bin", "sub/deeper/.d"};
    std::string tree = path(std::string("tree-") + c.name);
    fs::create_directories(tree + "/sub/deeper");
    for (size_t i = 0; i < names.size(); ++i)
        writeFile(tree + "/" + names[i], randomBytes(100 + i, static_cast<unsigned>(i + 1)));

    (dialog().*c.forward)(tree.c_str(), 7);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(readFile(tree + "/" + names[i]), randomBytes(100 + i, static_cast<unsigned>(i + 1))) << names[i];
    (dialog().*c.backward)(tree.c_str(), 7);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(readFile(tree + "/" + names[i]), randomBytes(100 + i, static_cast<unsigned>(i + 1))) << names[i];
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Walk, ForwardThenBackwardRestoresEveryFile,
                         ::testing::Values(WalkPair{"byte shift", &CFlipDlg::ShiftFolderForward, &CFlipDlg::ShiftFolderBackward},
                                           WalkPair{"rotation", &CFlipDlg::RotateFolderForward, &CFlipDlg::RotateFolderBackward}),
                         RowName());

TEST_F(WalkTest, FolderThatCannotBeReadIsReportedAfterItsLineAndTheWalkGoesOn)
{
    makeTree();
    // Enterable but not readable: entered as a folder, then its enumeration fails.
    std::string locked = work + "/locked";
    fs::create_directory(locked);
    writeFile(locked + "/x.txt", "xray");
    ASSERT_EQ(chmod(locked.c_str(), 0100), 0);

    dialog().ShiftFolderForward(work.c_str(), 1);

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
    EXPECT_EQ(readFile(work + "/sub/c.txt"), shifted("charlie", 1));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{kCannotEnumerate}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
    std::vector<std::string> lines = messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "开始处理" + locked + "/*.*"), lines.end());
    ASSERT_EQ(chmod(locked.c_str(), 0700), 0);
    EXPECT_EQ(readFile(locked + "/x.txt"), "xray");

    // The folder given to the walk itself.
    boxes.clear();
    dialog().m_messageList.ResetContent();
    ASSERT_EQ(chmod(work.c_str(), 0), 0);
    dialog().ShiftFolderForward(work.c_str(), 1);
    ASSERT_EQ(chmod(work.c_str(), 0700), 0);
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + work + "/*.*"}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{kCannotEnumerate}));
    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
}

// Links back to a folder on the way, and a second way into a folder walked already.
TEST_F(WalkTest, LinksToAFolderAlreadyWalkedAreNotWalkedAgain)
{
    makeTree();
    fs::create_directory_symlink(work, work + "/sub/up");
    fs::create_directory_symlink(".", work + "/self");
    fs::create_directory_symlink(work + "/sub", work + "/alias");

    dialog().ShiftFolderForward(work.c_str(), 1);

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
    EXPECT_EQ(readFile(work + "/b.txt"), shifted("bravo", 1));
    EXPECT_EQ(readFile(work + "/sub/c.txt"), shifted("charlie", 1));
    // The links are passed over: the folder is walked by its own name.
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + work + "/sub/*.*", "开始处理" + work + "/*.*"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WalkTest, UncheckingTheOptionDuringARunStopsTheWalkAtTheNextSubfolder)
{
    makeTree();
    fs::create_directory(work + "/sub/deep");
    writeFile(work + "/sub/deep/d.txt", "delta");
    setTargets({work}, TARGET_FOLDER);
    setRounds("1");

    // The user unchecks the box as the walk starts on sub; the click comes from the
    // run's worker, which waits for the user-interface thread to carry it out.
    const std::string subLine = "开始处理" + work + "/sub/*.*";
    platform::seams().listingFolder = [&](const std::string& folder) {
        if (folder == work + "/sub/")
            click(IDC_SUBFOLDERS);
    };

    ASSERT_TRUE(run(IDC_FORWARD));

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
    EXPECT_EQ(readFile(work + "/sub/c.txt"), shifted("charlie", 1));
    EXPECT_EQ(readFile(work + "/sub/deep/d.txt"), "delta");
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"一定要记住,你前翻了1圈", subLine, "开始处理" + work + "/*.*"}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{skippedMessage(work + "/sub/deep"), "完成"}));
    EXPECT_EQ(currentDirectory(), work + "/sub/deep");
}

// Links inside the chosen folder, to files and folders inside it and outside, and one
// that names nothing, are passed over without a message; a link chosen directly, as a
// file or as the folder, is what the user chose.
TEST_F(WalkTest, LinksInsideAFolderArePassedOverAndALinkChosenDirectlyIsFollowed)
{
    makeTree();
    const std::string outside = path("outside");
    fs::create_directories(outside + "/folder");
    writeFile(outside + "/file", "file");
    writeFile(outside + "/folder/inner", "inner");
    fs::create_symlink(outside + "/file", work + "/to-file");
    fs::create_directory_symlink(outside + "/folder", work + "/sub/to-folder");
    fs::create_symlink(work + "/a.txt", work + "/sub/to-a");
    fs::create_symlink(path("nothing"), work + "/dangling");
    setIncludeSubfolders(1);

    dialog().ShiftFolderForward(work.c_str(), 1);

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1)) << "flipped once, by its own name";
    EXPECT_EQ(readFile(work + "/sub/c.txt"), shifted("charlie", 1));
    EXPECT_EQ(readFile(outside + "/file"), "file");
    EXPECT_EQ(readFile(outside + "/folder/inner"), "inner");
    EXPECT_EQ(messageLines(), (std::vector<std::string>{"开始处理" + work + "/sub/*.*", "开始处理" + work + "/*.*"}));
    EXPECT_TRUE(boxes.empty());

    setTargets({work + "/to-file"}, TARGET_FILES);
    setRounds("1");
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(readFile(outside + "/file"), shifted("file", 1));
    setTargets({work + "/sub/to-folder"}, TARGET_FOLDER);
    ASSERT_TRUE(run(IDC_FORWARD));
    EXPECT_EQ(readFile(outside + "/folder/inner"), shifted("inner", 1));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"完成", "完成"}));
}

// A file with several names in the walk (hard links, one of them in a subfolder) is
// flipped once; so is one whose other name lies outside the folder.
TEST_F(WalkTest, AFileWithSeveralNamesIsFlippedOnce)
{
    makeTree();
    fs::create_hard_link(work + "/a.txt", work + "/b-also-a.txt");
    fs::create_hard_link(work + "/a.txt", work + "/sub/a-again.txt");
    writeFile(path("outside"), "outside");
    fs::create_hard_link(path("outside"), work + "/sub/outside");
    setIncludeSubfolders(1);

    dialog().ShiftFolderForward(work.c_str(), 1);

    EXPECT_EQ(readFile(work + "/a.txt"), shifted("alpha", 1));
    EXPECT_EQ(readFile(path("outside")), shifted("outside", 1));
    EXPECT_EQ(readFile(work + "/b.txt"), shifted("bravo", 1));
    EXPECT_TRUE(boxes.empty());
}

// A home folder walked with its subfolders holds flip's state folder: the walk passes
// over it and everything in it, without a message.
TEST_F(WalkTest, TheStateFolderIsPassedOverSilently)
{
    const std::string home = path("home");
    const std::string state = home + "/.local/state/flip";
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    fs::create_directories(home);
    writeFile(home + "/a.txt", "alpha");
    dialog().ShiftFileForward((home + "/a.txt").c_str(), 1); // leaves the temp file and its record
    ASSERT_TRUE(fs::exists(state + "/wintemp.dat"));
    writeFile(state + "/notes", "notes");
    setTargets({home}, TARGET_FOLDER);
    setIncludeSubfolders(1);
    setRounds("1");

    ASSERT_TRUE(run(IDC_FORWARD));

    EXPECT_EQ(readFile(home + "/a.txt"), shifted("alpha", 2));
    EXPECT_EQ(readFile(state + "/notes"), "notes");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"完成"});
    for (const std::string& line : messageLines())
        EXPECT_EQ(line.find("/flip/"), std::string::npos) << line;
}

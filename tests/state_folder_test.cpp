// The state folder and the files in it are trusted only when nobody else can have put
// them there: another owner's folder or link, a folder in a world-writable one, and a
// temp file or record that is a second link to another file are never written or read.
#include "Expected.h"
#include "ForeignFiles.h"
#include "TransformTest.h"

#include "engine/Checksum.h"
#include "engine/Recovery.h"
#include "res/resource.h"
#include "ui/FlipApp.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

class StateFolderTest : public TransformTest {
protected:
    // Flips a new file with the state folder at stateHome/flip: the room message, and
    // the file as it was.
    void expectRefused(const std::string& stateHome)
    {
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        std::string file = makeFile("mine", "clear text");
        boxes.clear();
        dialog().ShiftFileForward(file.c_str(), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kNoRoom);
        EXPECT_EQ(readFile(file), "clear text");
    }
};

TEST_F(StateFolderTest, AFolderOthersCanWriteToIsNotUsed)
{
    // "flip" in a folder everyone may write to: anyone could have put it there.
    std::string open = path("open");
    fs::create_directories(open);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    expectRefused(open);
    EXPECT_EQ(entries(open), std::vector<std::string>{}) << "nothing made there";

    // The user's own link to such a folder.
    std::string home = path("home");
    fs::create_directories(home);
    ASSERT_EQ(symlink(open.c_str(), (home + "/flip").c_str()), 0);
    expectRefused(home);
    EXPECT_EQ(entries(open), std::vector<std::string>{});

    // With the sticky bit, as /tmp has, nobody else can take the user's folder away.
    ASSERT_EQ(chmod(open.c_str(), 01777), 0);
    setenv("XDG_STATE_HOME", open.c_str(), 1);
    std::string file = makeFile("mine", "abc");
    boxes.clear();
    dialog().ShiftFileForward(file.c_str(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readFile(file), "bcd");
    struct stat st;
    ASSERT_EQ(stat((open + "/flip").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(StateFolderTest, AnotherOwnersFolderOrLinkIsNotUsedAndItsRecordNotRecovered)
{
    const ForeignFiles* foreign = foreignFiles();
    if (!foreign)
        GTEST_SKIP() << foreignFilesMissing();
    expectRefused(foreign->linkedState);
    expectRefused(foreign->ownedState);
    EXPECT_EQ(entries(foreign->openFolder), std::vector<std::string>{}) << "no clear text left there";
    EXPECT_EQ(entries(foreign->ownedState + "/flip"), std::vector<std::string>{});

    // What another user left there, an old temp file and a record marked active,
    // is not copied over the user's file at the next start.
    std::string file = makeFile("document", "the user's edits");
    crt::FileIdentity identity;
    ASSERT_TRUE(crt::fileIdentity(file.c_str(), &identity));
    writeFile(foreign->openFolder + "/wintemp.dat", "an old version");
    ASSERT_TRUE(WriteRecord(foreign->openFolder + "/wintemp.rec",
                            {file, 14, Checksum::Of("an old version", 14), INVALID_FILE_ATTRIBUTES, identity.device,
                             identity.inode, identity.birth, identity.modified, identity.changed, {0, 0}}));
    setenv("XDG_STATE_HOME", foreign->linkedState.c_str(), 1);
    CFlipDlg fresh;
    ASSERT_TRUE(fresh.Create(IDD_MAIN));
    EXPECT_EQ(fresh.m_messageList.GetCount(), 0);
    fresh.DestroyWindow();
    theApp.m_pMainWnd = &dialog();
    EXPECT_EQ(readFile(file), "the user's edits");
    fs::remove(foreign->openFolder + "/wintemp.dat");
    fs::remove(foreign->openFolder + "/wintemp.rec");
}

// A second link at the temp file or the record: the other file keeps its content, and
// a new file takes the name.
TEST_F(StateFolderTest, AHardLinkAtTheTempFileOrRecordLeavesTheOtherFileAlone)
{
    for (const char* name : {"wintemp.dat", "wintemp.rec"}) {
        SCOPED_TRACE(name);
        writeTempFile("an earlier result");
        std::string other = makeFile("other.txt", "someone's text");
        std::string linked = stateDir() + "/" + name;
        ::unlink(linked.c_str());
        ASSERT_EQ(link(other.c_str(), linked.c_str()), 0);
        std::string file = makeFile("flipped", "abc");
        boxes.clear();

        dialog().ShiftFileForward(file.c_str(), 1);

        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(readFile(file), "bcd");
        EXPECT_EQ(readFile(other), "someone's text");
        struct stat st;
        ASSERT_EQ(stat(other.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << "the name was taken from it";
        ASSERT_EQ(stat(linked.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
    }
}

// flip's own record, chosen as a file to flip, is refused like the temp file is.
TEST_F(StateFolderTest, TheRecordChosenDirectlyIsRefused)
{
    writeTempFile("an earlier result");
    std::string file = makeFile("flipped", "abc");
    dialog().ShiftFileForward(file.c_str(), 1);
    const std::string record = stateDir() + "/wintemp.rec";
    const std::string before = readFile(record);
    boxes.clear();
    dialog().ShiftFileForward(record.c_str(), 1);
    dialog().RotateFileForward(record.c_str(), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, skippedMessage(record));
    EXPECT_EQ(boxes[1].text, record + "文件长度小于你所输入圈数,不处理");
    EXPECT_EQ(readFile(record), before);
}

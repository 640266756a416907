// Other programs at the file being flipped: a second flip with a state folder of its
// own waits for the first and flips its result, and another program's write, append or
// cut while a flip reads the file is kept, the file skipped.
#include "ChildRun.h"
#include "Expected.h"
#include "Rows.h"
#include "TransformTest.h"

#include "engine/RemainingCounter.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

} // namespace

class TargetLockTest : public TransformTest {};

// Two programs flip one file forward at once, each with a state folder of its own (two
// users, say). The file is held by this test first, so both are waiting when it is let
// go: then one flips it and the other flips that result.
TEST_F(TargetLockTest, TwoFlipsWithStateFoldersOfTheirOwnTakeTurnsOnOneFile)
{
    if (isChildScenario(currentTestName())) {
        writeFile(env("FLIP_READY"), "");
        dialog().ShiftFileForward(env("FLIP_TEST_FILE").c_str(), 7);
        return;
    }
    const std::string content = randomBytes(24 << 20, 4);
    std::string file = makeFile("shared", content);
    int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); // not held by the children too
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ChildResult results[2];
    std::vector<std::thread> programs;
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(path("state" + std::to_string(i)));
        programs.emplace_back([&, i] {
            std::string n = std::to_string(i);
            results[i] = runChildTest(currentTestName(), {{"FLIP_TEST_FILE", file},
                                                          {"FLIP_SHARED_STATE", path("state" + n)},
                                                          {"FLIP_READY", path("ready" + n)},
                                                          {"FLIP_CHILD_BOXES", path("boxes" + n)}});
        });
    }
    ASSERT_TRUE(pumpUntil([&] { return exists(path("ready0")) && exists(path("ready1")); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(readFile(file) == content) << "neither flipped the file while it was held";
    ::close(held);
    for (std::thread& program : programs)
        program.join();

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i].status, 0) << results[i].errors;
        EXPECT_EQ(childBoxes(path("boxes" + std::to_string(i))), std::vector<std::string>{});
    }
    EXPECT_TRUE(readFile(file) == shifted(shifted(content, 7), 7)) << "both flips, one after the other";
}

// A program that changes the file at a chosen moment: a real process of its own, told
// when by the test and answering once its change is made.
class Writer {
public:
    Writer(const std::string& file)
    {
        int toWriter[2], fromWriter[2];
        if (pipe(toWriter) != 0 || pipe(fromWriter) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads.
            close(toWriter[1]);
            close(fromWriter[0]);
            int fd = open(file.c_str(), O_WRONLY);
            static const char block[4096] = {'W'};
            for (char command; read(toWriter[0], &command, 1) == 1;) {
                struct stat st;
                bool done = fstat(fd, &st) == 0;
                if (command == 'w')
                    done = done && pwrite(fd, block, sizeof block, 0) == sizeof block;
                else if (command == 'a')
                    done = done && pwrite(fd, "appended", 8, st.st_size) == 8;
                else
                    done = done && ftruncate(fd, st.st_size / 2) == 0;
                char answer = done ? 'y' : 'n';
                if (write(fromWriter[1], &answer, 1) != 1)
                    break;
            }
            _exit(0);
        }
        close(toWriter[0]);
        close(fromWriter[1]);
        m_to = toWriter[1];
        m_from = fromWriter[0];
    }
    ~Writer()
    {
        close(m_to);
        close(m_from);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    bool change(char command)
    {
        char answer = 0;
        return write(m_to, &command, 1) == 1 && read(m_from, &answer, 1) == 1 && answer == 'y';
    }

private:
    pid_t m_pid = -1;
    int m_to = -1, m_from = -1;
};

struct WriterCase {
    const char* name;
    void (CFlipDlg::*transform)(CString, int);
    char change;       // w: 4 KiB at offset 0, a: bytes appended, c: cut to half
    bool beforeCopy;   // at the last count, once the whole file is read; else at the first
};

using AnotherProgramsChangeTest = RowsOf<TransformTest, WriterCase>;

TEST_P(AnotherProgramsChangeTest, IsKeptAndTheFileSkipped)
{
    const WriterCase& row = GetParam();
    const std::string content = randomBytes((3 << 20) + 5, 6);
    std::string file = makeFile("target", content);
    std::string expected = content;
    if (row.change == 'w')
        expected.replace(0, 4096, std::string(1, 'W') + std::string(4095, '\0'));
    else if (row.change == 'a')
        expected += "appended";
    else
        expected.resize(content.size() / 2);

    Writer writer(file);
    RemainingCounter::Reset(); // so that the first count comes with the first block
    bool changed = false;
    onCount = [&](const std::string& count) {
        if (!changed && (!row.beforeCopy || count == "0"))
            changed = writer.change(row.change);
    };
    (dialog().*row.transform)(file.c_str(), 1000);
    onCount = nullptr;

    ASSERT_TRUE(changed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, skippedMessage(file));
    EXPECT_TRUE(readFile(file) == expected) << "the other program's change stays";
}

INSTANTIATE_TEST_SUITE_P(
    WhileAFlipReadsTheFile, AnotherProgramsChangeTest,
    ::testing::Values(WriterCase{"ShiftWriteWhileRead", &CFlipDlg::ShiftFileForward, 'w', false},
                      WriterCase{"ShiftAppendBeforeTheCopyBack", &CFlipDlg::ShiftFileForward, 'a', true},
                      WriterCase{"ShiftCutBeforeTheCopyBack", &CFlipDlg::ShiftFileBackward, 'c', true},
                      WriterCase{"RotateWriteWhileRead", &CFlipDlg::RotateFileBackward, 'w', false},
                      WriterCase{"RotateAppendBeforeTheCopyBack", &CFlipDlg::RotateFileForward, 'a', true},
                      WriterCase{"RotateCutBeforeTheCopyBack", &CFlipDlg::RotateFileBackward, 'c', true}),
    RowName());

// Every mode bit of a file is what it was after its owner flips it, setuid and setgid
// included: the kernel takes those two away from a file an unprivileged user writes.
#include "Expected.h"
#include "Rows.h"
#include "TransformTest.h"

#include <sys/stat.h>
#include <unistd.h>

struct KeptMode {
    const char* name;
    mode_t mode;
    void (CFlipDlg::*transform)(CString, int);
    std::string (*result)(const std::string& content); // of 5 rounds
};

using AModeWithPrivilegeBits = RowsOf<TransformTest, KeptMode>;

TEST_P(AModeWithPrivilegeBits, IsKeptExactlyByItsOwnersFlip)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root's writes keep setuid and setgid, so only an ordinary owner shows the fault";
    const KeptMode& row = GetParam();
    const std::string content = randomBytes(5000, 19);
    const std::string file = makeFile("program", content, row.mode);
    ASSERT_EQ(modeOf(file), row.mode) << "the test user may set these bits on its own file";

    (dialog().*row.transform)(file.c_str(), 5);

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readFile(file), row.result(content));
    EXPECT_EQ(modeOf(file), row.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AModeWithPrivilegeBits,
    ::testing::Values(
        KeptMode{"setuid, shift forward", 04750, &CFlipDlg::ShiftFileForward,
                 [](const std::string& c) { return shifted(c, 5); }},
        KeptMode{"setgid with group execute, rotate forward", 02750, &CFlipDlg::RotateFileForward,
                 [](const std::string& c) { return rotated(c, 5); }},
        KeptMode{"setuid setgid and sticky, shift backward", 07755, &CFlipDlg::ShiftFileBackward,
                 [](const std::string& c) { return shifted(c, -5); }},
        // Made writable for its copy back, then given its own word back.
        KeptMode{"read-only setuid, rotate backward", 04555, &CFlipDlg::RotateFileBackward,
                 [](const std::string& c) { return rotated(c, static_cast<long long>(c.size()) - 5); }}),
    RowName());

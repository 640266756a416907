// Another owner's read-only file in the default mode: the user cannot make it writable,
// so it is refused as one that cannot be opened for the work, before a byte of it is
// read or counted, and the temp file keeps what it held.
#include "Expected.h"
#include "ForeignFiles.h"
#include "TransformTest.h"

#include <sys/stat.h>

TEST_F(TransformTest, AnotherOwnersReadOnlyFileIsRefusedBeforeItIsRead)
{
    const ForeignFiles* foreign = foreignFiles();
    if (!foreign)
        GTEST_SKIP() << foreignFilesMissing();
    const std::string& file = foreign->readOnlyFile;
    const std::string before = readFile(file);
    writeTempFile("an earlier result");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);

    for (bool forward : {true, false}) {
        if (forward)
            dialog().ShiftFileForward(file.c_str(), 3);
        else
            dialog().ShiftFileBackward(file.c_str(), 3);
    }

    ASSERT_EQ(boxes.size(), 2u);
    for (const RecordedBox& box : boxes)
        EXPECT_EQ(box.text, skippedMessage(file));
    EXPECT_TRUE(counts.empty()) << "nothing was counted";
    EXPECT_EQ(readFile(tempFilePath()), "an earlier result");
    EXPECT_EQ(readFile(file), before);
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, st.st_mode);
}

// The record of files being written: what is recorded is removed by a stop, what was
// renamed (forgotten) is kept, and after a stop nothing new is made.

#include "filewrite/FilesBeingWritten.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <unistd.h>

#include "ProcessFolder.h"

namespace {

class FilesBeingWritten : public ProcessFolderTest {
protected:
    void SetUp() override { makeFolder("recorded"); }

    bool exists(const std::string& name) const { return ::access(name.c_str(), F_OK) == 0; }
};

// The stop is for the rest of the process: this is the only test of the binary that uses
// the record.
TEST_F(FilesBeingWritten, AStopRemovesTheRecordedFilesKeepsTheForgottenOnesAndRefusesNewOnes)
{
    const int made = filewrite::createRecorded(path("image.tga"), 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    errno = 0;
    EXPECT_EQ(filewrite::createRecorded(path("image.tga"), 0600), -1);
    EXPECT_EQ(errno, EEXIST);

    std::string beside;
    const int besideFd = filewrite::createRecordedBeside(path("scene.zsc").c_str(), 0600, beside);
    ASSERT_GE(besideFd, 0);
    ::close(besideFd);
    EXPECT_EQ(beside.rfind(path("scene.zsc."), 0), 0u) << beside;

    const int renamed = filewrite::createRecorded(path("renamed"), 0600);
    ASSERT_GE(renamed, 0);
    ::close(renamed);
    filewrite::forgetRecorded(path("renamed"));

    filewrite::removeRecorded();
    EXPECT_FALSE(exists(path("image.tga")));
    EXPECT_FALSE(exists(beside));
    EXPECT_TRUE(exists(path("renamed")));

    errno = 0;
    EXPECT_EQ(filewrite::createRecorded(path("late"), 0600), -1);
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(exists(path("late")));
    std::string lateBeside;
    errno = 0;
    EXPECT_EQ(filewrite::createRecordedBeside(path("late").c_str(), 0600, lateBeside), -1);
    EXPECT_EQ(errno, ECANCELED);

    std::string reason;
    EXPECT_FALSE(filewrite::replaceFileWith(path("renamed"), [](int) { return true; },
        filewrite::recordedTemporaries(), &reason));
    EXPECT_TRUE(exists(path("renamed")));
    EXPECT_FALSE(reason.empty());
}

} // namespace

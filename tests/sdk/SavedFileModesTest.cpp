// The modes of scene and configuration files a save replaces: the new file is never
// readable by more users than the old one, and a file system that refuses a change of
// mode fails no save.

#include "HostFixture.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileModes.h"

#include "zolt/core/SavedFileModes.h"
#include "zolt/core/SceneFile.h"
#include "zolt/core/UserValues.h"

namespace {

// A scratch folder, the usual umask 022 and the recording mode setter, for one test.
class SavedFileModes : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        char pattern[] = "/tmp/savedmodes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        oldUmask = ::umask(022);
        calls = ModeCalls{};
        zolt::setSavedFileModeSetterForTests(&recordingModeSetter);
    }
    void TearDown() override
    {
        zolt::setSavedFileModeSetterForTests(nullptr);
        ::umask(oldUmask);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        HostFixture::TearDown();
    }

    long filesInFolder() const
    {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    }

    // The writers of private files: each saves over path and gives the reason of a failure.
    struct Writer {
        const char* name;
        std::function<bool(const std::string& path, std::string& reason)> save;
    };
    std::vector<Writer> writers()
    {
        return {
            {"scene", [this](const std::string& path, std::string& reason) {
                 return zolt::SceneFile::save(*scene, path, reason);
             }},
            {"configuration", [](const std::string& path, std::string& reason) {
                 zolt::UserValues values;
                 return values.define("count", "integer", "config") == ZT_OK &&
                        values.saveConfig(path, &reason) == ZT_OK;
             }},
        };
    }

    std::string folder;
    mode_t oldUmask = 022;
};

// Over an existing file the new one is made owner-only (no wider than the old mode) and
// then takes the old mode exactly; when the mode cannot be set the save still succeeds and
// the file stays at the narrower mode.
TEST_F(SavedFileModes, AReplacedFileIsNeverWiderThanBeforeAndARefusedModeFailsNoSave)
{
    for (const Writer& writer : writers()) {
        for (const bool refuse : {false, true}) {
            for (const mode_t old : {mode_t(0600), mode_t(0640), mode_t(0644), mode_t(0200), mode_t(0660)}) {
                SCOPED_TRACE(std::string(writer.name) + (refuse ? ", mode refused" : "") + ", old mode " +
                             octal(old));
                const std::string path = folder + "/saved";
                std::filesystem::remove(path);
                std::ofstream(path) << "# private text\n";
                ASSERT_EQ(::chmod(path.c_str(), old), 0);
                calls = ModeCalls{};
                calls.refuse = refuse;
                std::string reason;
                ASSERT_TRUE(writer.save(path, reason)) << reason;
                ASSERT_EQ(calls.asked.size(), 1u);
                EXPECT_EQ(calls.before[0] & ~(old & 0600), 0u) << "made at " << octal(calls.before[0]);
                EXPECT_EQ(calls.asked[0], old);
                EXPECT_EQ(modeOf(path), refuse ? old & 0600 : old);
                std::stringstream text;
                text << std::ifstream(path).rdbuf();
                EXPECT_NE(text.str(), "# private text\n");
                EXPECT_EQ(filesInFolder(), 1) << "nothing left beside";
            }
        }
    }
}

// A new file is an ordinary one: 0666 less the umask, with no change of mode.
TEST_F(SavedFileModes, ANewFileHasTheUsualMode)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const std::string path = folder + "/" + writer.name;
        std::string reason;
        ASSERT_TRUE(writer.save(path, reason)) << reason;
        EXPECT_TRUE(calls.asked.empty());
        EXPECT_EQ(modeOf(path), 0644u);
    }
}

} // namespace

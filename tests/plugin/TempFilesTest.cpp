// Lifetimes of the temporary Targa files: the folder they go to (and /tmp when that one
// cannot be used), re-creating a name before an export without writing through anything
// planted there, and removing every one of them when the registry goes, the process exits
// or the host is stopped by a signal.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "RegistryFixture.h"
#include "zolt/ZoltTempFiles.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isLink(const std::string& path)
{
    return fs::is_symlink(fs::symlink_status(path));
}

// The names in a folder that start with "zoltpvx".
std::vector<std::string> temporaryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("zoltpvx", 0) == 0)
            names.push_back(entry.path().string());
    return names;
}

// Sets $TMPDIR for one scope (unset for null) and restores it after.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const char* value)
    {
        if (const char* old = std::getenv("TMPDIR")) {
            mHad = true;
            mOld = old;
        }
        if (value)
            ::setenv("TMPDIR", value, 1);
        else
            ::unsetenv("TMPDIR");
    }
    ~TemporaryFolderSetting()
    {
        if (mHad)
            ::setenv("TMPDIR", mOld.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    bool mHad = false;
    std::string mOld;
};

TEST(TempFolder, FollowsTheTemporaryFolderSetting)
{
    const std::string current = fs::current_path().string();
    const struct {
        const char* setting;
        std::string expected;
    } cases[] = {
        {nullptr, "/tmp"},
        {"", "/tmp"},
        {"/var/scratch", "/var/scratch"},
        {"/var/scratch//", "/var/scratch"},
        {"/", "/"},
        {"relative/scratch/", current + "/relative/scratch"},
    };
    for (const auto& c : cases) {
        TemporaryFolderSetting setting(c.setting);
        EXPECT_EQ(TempFolder(), c.expected) << (c.setting ? c.setting : "(unset)");
    }

    ScratchFolder scratch;
    TemporaryFolderSetting setting(scratch.path().c_str());
    const std::string name = GetTempName("tga");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(fs::path(name).parent_path(), scratch.path());
    EXPECT_EQ(DeleteTempFile(name.c_str()), 0);
    EXPECT_TRUE(temporaryNames(scratch.path()).empty());
}

// Makes a folder the current one for one scope and goes back after.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : mOld(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(mOld); }

private:
    fs::path mOld;
};

class TempFolderFallback : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        host->log().addSubsystem("vdl-pvx");
    }
};

// A temporary folder that cannot be used sends the files to /tmp, with an entry in the
// plug-in's log that names the folder and the reason; a relative one is taken from the
// current folder. Each problem is logged once, not once per file.
TEST_F(TempFolderFallback, AFolderThatCannotBeUsedFallsBackToTmpAndSaysWhy)
{
    ScratchFolder scratch;
    const std::string root = fs::canonical(scratch.path()).string(); // as the current folder reads
    const std::string file = root + "/file";
    std::ofstream(file) << "a file";
    fs::create_directory(root + "/relative");
    // Permissions do not stop root: there the kernel's own folder /sys, which nobody can
    // create files in, stands for a folder that cannot be written (the row is left out
    // where /sys is not mounted).
    std::string readOnly = fs::is_directory("/sys") ? "/sys" : "";
    if (::geteuid() != 0) {
        readOnly = root + "/read-only";
        fs::create_directory(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    struct Case {
        const char* label;
        const char* setting; // nullptr: unset
        std::string folder;  // where the file goes
        std::string logged;  // "": nothing
    };
    std::vector<Case> cases = {
        {"unset", nullptr, "/tmp", ""},
        {"empty", "", "/tmp", ""},
        {"usable", root.c_str(), root, ""},
        {"relative", "relative", root + "/relative", ""},
        {"missing folder", "missing", "/tmp", root + "/missing (No such file or directory)"},
        {"a file", file.c_str(), "/tmp", file + " (Not a directory)"},
        {"under a file", "file/below", "/tmp", root + "/file/below (Not a directory)"},
    };
    if (!readOnly.empty())
        cases.push_back({"not writable", readOnly.c_str(), "/tmp", readOnly + " (Permission denied)"});
    CurrentFolder inScratch(scratch.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolderSetting setting(c.setting);
        host->log().clear("vdl-pvx");
        const std::string name = GetTempName("tga");
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(fs::path(name).parent_path(), c.folder);
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(DeleteTempFile(name.c_str()), 0);
        const std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
        if (c.logged.empty()) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, 1u);
        EXPECT_EQ(entries[0].text, "parvex: automatic export");
        ASSERT_EQ(entries[0].subEntries.size(), 1u);
        EXPECT_EQ(entries[0].subEntries[0].text,
            "the temporary folder " + c.logged + " cannot be used; temporary files go to /tmp");

        const std::string again = GetTempName("tga");
        EXPECT_EQ(fs::path(again).parent_path(), "/tmp");
        EXPECT_EQ(DeleteTempFile(again.c_str()), 0);
        EXPECT_EQ(host->log().entries("vdl-pvx").size(), 1u) << "logged once";
    }
}

TEST(TempFiles, ReclaimingANameNeverWritesThroughAnotherFile)
{
    ScratchFolder scratch;
    const std::string victim = scratch.file("victim.txt");
    std::ofstream(victim) << "keep";
    enum Holder { Nothing, OwnFile, LinkToFile, DanglingLink, Folder };
    const struct {
        Holder holder;
        bool usable;
    } cases[] = {
        {Nothing, true}, {OwnFile, true}, {LinkToFile, false}, {DanglingLink, false}, {Folder, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = scratch.file("zoltpvxcase" + std::to_string(n++) + ".tga");
        const std::string missing = scratch.file("missing" + std::to_string(n) + ".txt");
        switch (c.holder) {
        case Nothing: break;
        case OwnFile: std::ofstream(path) << "image"; break;
        case LinkToFile: fs::create_symlink(victim, path); break;
        case DanglingLink: fs::create_symlink(missing, path); break;
        case Folder: fs::create_directory(path); break;
        }
        EXPECT_EQ(ReclaimTempFile(path), c.usable) << n;
        switch (c.holder) {
        case Nothing:
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "made again";
            EXPECT_EQ(fs::file_size(path), 0u);
            break;
        case OwnFile: EXPECT_EQ(readText(path), "image") << "an existing file is kept as it is"; break;
        case LinkToFile: EXPECT_TRUE(isLink(path)); break;
        case DanglingLink:
            EXPECT_TRUE(isLink(path));
            EXPECT_FALSE(fs::exists(missing)) << "the link is never followed";
            break;
        case Folder: EXPECT_TRUE(fs::is_directory(path)); break;
        }
    }
    EXPECT_EQ(readText(victim), "keep");
    EXPECT_FALSE(ReclaimTempFile(""));
}

TEST(TempFiles, WhatIsLeftGoesWhenTheProcessExits)
{
    ScratchFolder scratch;
    // The child makes three names, removes one and exits without removing the others.
    EXPECT_EXIT(
        {
            TemporaryFolderSetting setting(scratch.path().c_str());
            const std::string kept1 = GetTempName("tga");
            const std::string kept2 = GetTempName("tga");
            const std::string removed = GetTempName("tga");
            const bool made = !kept1.empty() && fs::exists(kept1) && fs::exists(kept2);
            DeleteTempFile(removed.c_str());
            std::exit(made && temporaryNames(scratch.path()).size() == 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(temporaryNames(scratch.path()).empty());
}

// A stop removes the files that are left, a file being written beside a user's file
// included (but not one renamed to its final name), and makes no new file from then on,
// neither a new name nor a name made again before an export. In a child process, since
// nothing makes temporary files after a stop.
TEST(TempFiles, AStopRemovesTheFilesAndMakesNoNewOnes)
{
    ScratchFolder scratch;
    const fs::path beside = scratch.path() / "beside";
    fs::create_directory(beside);
    EXPECT_EXIT(
        {
            TemporaryFolderSetting setting(scratch.path().c_str());
            const std::string kept = GetTempName("tga");
            const std::string gone = GetTempName("tga");
            ::unlink(gone.c_str()); // as a failed save leaves it
            std::string writing;
            std::string renamed;
            const int writingFd = CreateTempFileIn(beside.string(), "pvxprs", 0600, writing);
            const int renamedFd = CreateTempFileIn(beside.string(), "pvxprs", 0600, renamed);
            const bool made = !kept.empty() && !gone.empty() && writingFd >= 0 && renamedFd >= 0 &&
                              ::rename(renamed.c_str(), (beside / "mine.pvxprs").c_str()) == 0;
            TempFileRenamed(renamed);
            std::string late;
            StopTempFiles();
            const bool removed = temporaryNames(scratch.path()).empty() && temporaryNames(beside).empty() &&
                                 fs::exists(beside / "mine.pvxprs");
            const bool noNew = GetTempName("tga").empty() && !ReclaimTempFile(gone) && !ReclaimTempFile(kept) &&
                               CreateTempFileIn(beside.string(), "pvxprs", 0600, late) < 0 && errno == ECANCELED;
            std::_Exit(made && removed && noNew && temporaryNames(scratch.path()).empty() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(temporaryNames(scratch.path()).empty());
    EXPECT_TRUE(temporaryNames(beside).empty());
}

class TempFilesRegistryTest : public RegistryFixture {
protected:
    // The temporary path of the activated output "color" of a flat material whose
    // automatic export is on, exported once.
    std::string exportedColor()
    {
        const std::string id = " item:" + zt::Quote(material.GetIdentity());
        runOk("!channel.create Autoexport.Enabled integer default:1" + id);
        EXPECT_EQ(load("auto", pack("flat", kFlatXml, kFlatRecipes)), 0);
        EXPECT_EQ(registry->activateOutput("auto", "color"), 0);
        const std::string tga = ParvexOutputUserData::get(registry->getOutputFromName("auto", 0, "color"))->mTempPath;
        EXPECT_EQ(fs::file_size(tga), kTargaSize);
        return tga;
    }

    static constexpr std::uintmax_t kTargaSize = 18 + 4 * 4 * 4;
};

TEST_F(TempFilesRegistryTest, AnExportMakesItsFileAgainButNeverFollowsALinkInItsPlace)
{
    const std::string tga = exportedColor();
    ASSERT_FALSE(tga.empty());

    // Gone (a failed save removes its file): the next render makes it again.
    fs::remove(tga);
    registry->render("auto");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(tga)));
    EXPECT_EQ(fs::file_size(tga), kTargaSize);

    // A link planted under the name, to a file or to nothing: nothing is written through it.
    const std::string victim = scratch.file("victim.txt");
    std::ofstream(victim) << "keep";
    const std::string missing = scratch.file("missing.tga");
    for (const std::string& target : {victim, missing}) {
        fs::remove(tga);
        fs::create_symlink(target, tga);
        registry->render("auto");
        EXPECT_TRUE(isLink(tga));
    }
    EXPECT_EQ(readText(victim), "keep");
    EXPECT_FALSE(fs::exists(missing));
    fs::remove(tga);
}

TEST_F(TempFilesRegistryTest, TheRegistryTakesItsFilesAlongWhenDestroyed)
{
    const std::string tga = exportedColor();
    std::vector<std::string> paths;
    for (const auto& data : registry->findEntry("auto")->mOutputUserData)
        paths.push_back(data->mTempPath);
    ASSERT_EQ(paths.size(), 2u);

    ParvexRegistry::destroyInstance();
    EXPECT_EQ(ParvexRegistry::singleton, nullptr);
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;

    // A registry made afterwards starts empty and works.
    registry = ParvexRegistry::getInstance();
    EXPECT_EQ(registry->findEntry("auto"), nullptr);
    EXPECT_EQ(load("again", pack("flat", kFlatXml, kFlatRecipes)), 0);
    EXPECT_TRUE(grab("again", "color").test());
}

} // namespace

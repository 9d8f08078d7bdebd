// zolt as a user runs it: help and version, a kit folder that is missing, and scripts or
// configuration files that are missing, folders or malformed. A bad path stops zolt with its
// reason before any script line runs; the configuration file keeps every line it could not read.
// Saves keep who may read and write the file they replace, run as root or as another user.
#include "KeptAccess.h"
#include "ProcessFolder.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"
#include "RunProcess.h"
#include "SocketFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A folder of its own with a configuration file, a script that changes a configuration value
// (its side effect), a script that fails a service command, a sub-folder, a fifo and a socket.
class ZoltProcess : public ProcessFolderTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeFolder("zolt_process"));
        writeText(path("user.cfg"), kConfig);
        writeText(path("changes.zolt"), "user.value name:kept.count value:9\n");
        writeText(path("empty.zolt"), "# nothing to run\n");
        mkdir(path("folder").c_str(), 0755);
        mkfifo(path("fifo").c_str(), 0600);
        ASSERT_TRUE(makeSocketFile(mFolder, "socket"));
    }

    // Runs zolt in the folder's kit, within a minute (a zolt that waits longer is ended).
    ProcessResult zolt(std::vector<std::string> arguments, ProcessOptions options = {}) const
    {
        for (std::string& argument : arguments)
            if (argument[0] == '@')
                argument = path(argument.substr(1));
        return runZolt(ZOLT_PATH, mFolder, arguments, options);
    }

    // Runs the program, zolt or a copy of it, in the kit, within a minute.
    static ProcessResult runZolt(const std::string& program, const std::string& kit,
        std::vector<std::string> arguments, ProcessOptions options)
    {
        arguments.insert(arguments.begin(), {"--kit", kit});
        options.timeLimit = 60;
        return runProcess(program, arguments, options);
    }

    static constexpr const char* kConfig = "# my settings\n"
                                           "uservalue kept.count integer 7\n"
                                           "\n";
};

TEST_F(ZoltProcess, BadScriptAndConfigPathsStopBeforeAnyLineRuns)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* out; // regular expressions
        const char* err;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, "^usage: zolt ", "^$"},
        {"version", {"--version"}, 0, "^zolt [0-9]+\\.[0-9]+\n$", "^$"},
        {"no script", {}, 2, "^$", "^zolt: no script given\nusage: zolt "},
        {"unknown option", {"--fast", "@empty.zolt"}, 2, "^$", "^zolt: unknown option --fast\n"},
        {"script is a folder", {"@folder"}, 2, "^$", "^zolt: .*/folder: Is a directory\n$"},
        {"missing script", {"@absent.zolt"}, 2, "^$", "^zolt: .*/absent.zolt: No such file or directory\n$"},
        {"second script missing", {"--config", "@user.cfg", "@changes.zolt", "@absent.zolt"}, 2, "^$",
         "^zolt: .*/absent.zolt: No such file or directory\n$"},
        {"second script a folder", {"--config", "@user.cfg", "@changes.zolt", "@folder"}, 2, "^$",
         "Is a directory\n$"},
        {"missing config", {"--config", "@absent.cfg", "@changes.zolt"}, 2, "^kit [^\n]*\n$",
         "^zolt: .*/absent.cfg: No such file or directory\n$"},
        {"config is a folder", {"--config", "@folder", "@changes.zolt"}, 2, "^kit [^\n]*\n$",
         "^zolt: .*/folder: Is a directory\n$"},
        // Refused at once, never waited on.
        {"config is a fifo", {"--config", "@fifo", "@changes.zolt"}, 2, "^kit [^\n]*\n$",
         "^zolt: .*/fifo: it is not a regular file\n$"},
        {"config is a device", {"--config", "/dev/null", "@changes.zolt"}, 2, "^kit [^\n]*\n$",
         "^zolt: /dev/null: it is not a regular file\n$"},
        {"config is a socket", {"--config", "@socket", "@changes.zolt"}, 2, "^kit [^\n]*\n$",
         "^zolt: .*/socket: it is not a regular file\n$"},
        {"script is a socket", {"--config", "@user.cfg", "@socket"}, 2, "^$",
         "^zolt: .*/socket: it is not a regular file\n$"},
        // A mistyped kit folder would run without the plug-in: a usage error instead.
        {"missing kit folder", {"--kit", "@absent", "--config", "@user.cfg", "@changes.zolt"}, 2, "^$",
         "^zolt: --kit .*/absent: No such file or directory\n$"},
        {"kit is a file", {"--kit", "@empty.zolt", "--config", "@user.cfg", "@changes.zolt"}, 2, "^$",
         "^zolt: --kit .*/empty.zolt: Not a directory\n$"},
        // A module that cannot be loaded is named once, with the loader's reason.
        {"missing module", {"--module", "@absent.so", "--config", "@user.cfg", "@changes.zolt"}, 2,
         "^kit [^\n]*\nconfig [^\n]*\n$",
         "^zolt: /[^:\n]*/absent.so: cannot be loaded as a module: [^/\n]*No such file or directory \\(result "
         "0x80000006 \\(not found\\)\\)\n$"},
        {"module is no library", {"--module", "@empty.zolt", "--config", "@user.cfg", "@changes.zolt"}, 2,
         "^kit [^\n]*\nconfig [^\n]*\n$",
         "^zolt: /[^:\n]*/empty.zolt: cannot be loaded as a module: [^/\n]+ \\(result 0x80000006 \\(not found\\)\\)\n$"},
        {"good paths", {"--config", "@user.cfg", "@empty.zolt"}, 0, "\ndone 0 lines, 0 failed\n$", "^$"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProcessResult result = zolt(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        EXPECT_TRUE(std::regex_search(result.out, std::regex(c.out))) << result.out;
        EXPECT_TRUE(std::regex_search(result.err, std::regex(c.err))) << result.err;
        EXPECT_EQ(readText(path("user.cfg")), kConfig) << "no script line ran";
    }
}

// Lines the host cannot read are reported with their line numbers, and kept in place when a
// change saves the file: comments, blank lines and unknown lines alike.
TEST_F(ZoltProcess, ConfigLinesThatCannotBeReadAreReportedAndKept)
{
    const std::string config = "# my settings, keep this comment\n"
                               "uservalue kept.count integer 7\n"
                               "uservalue broken.count integer seven\n"
                               "\n"
                               "colour = blue\n"
                               "uservalue \"unterminated string x\n"
                               "uservalue kept.label string \"two words\"\n";
    writeText(path("user.cfg"), config);
    const ProcessResult result = zolt({"--config", "@user.cfg", "@changes.zolt"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* reported : {"/user.cfg:3: skipped \\(kept in the file\\): \"seven\" does not read as integer",
                                 "/user.cfg:5: skipped \\(kept in the file\\): expected: uservalue NAME TYPE VALUE",
                                 "/user.cfg:6: skipped \\(kept in the file\\): "})
        EXPECT_TRUE(std::regex_search(result.out, std::regex(reported))) << reported << "\n" << result.out;
    EXPECT_EQ(readText(path("user.cfg")), "# my settings, keep this comment\n"
                                          "uservalue \"kept.count\" integer \"9\"\n"
                                          "uservalue broken.count integer seven\n"
                                          "\n"
                                          "colour = blue\n"
                                          "uservalue \"unterminated string x\n"
                                          "uservalue \"kept.label\" string \"two words\"\n");
}

// A change that cannot be saved fails the run and leaves the file as it was.
TEST_F(ZoltProcess, AConfigFileThatCannotBeSavedFailsTheRunAndStaysWhole)
{
    // A file larger than the limit on written files, which the printed output stays within.
    const std::string config = "# " + std::string(8000, '-') + "\n" + kConfig;
    writeText(path("user.cfg"), config);
    ProcessOptions limited;
    limited.fileSizeLimit = 4000;
    const ProcessResult result = zolt({"--config", "@user.cfg", "@changes.zolt"}, limited);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex("^zolt: .*/user.cfg: the user values could not be saved: cannot write the file \\(File too large\\)")))
        << result.err;
    EXPECT_EQ(readText(path("user.cfg")), config);
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
        EXPECT_NE(entry.path().filename().string().rfind("user.cfg.", 0), 0u) << "no temporary file is left behind";
}

// A configuration file named through a symbolic link is read through it, but a change is not
// saved through it: the run fails with the reason, the link and the file it names stay as they
// were. Scene files are refused the same way: a fifo is not read (nor waited on), and a save
// over a link, a fifo or a folder fails with the reason and leaves it as it was.
TEST_F(ZoltProcess, WhatIsNoRegularFileIsNeitherWaitedOnNorReplaced)
{
    std::filesystem::create_symlink(path("user.cfg"), path("link.cfg"));
    const ProcessResult changed = zolt({"--config", "@link.cfg", "@changes.zolt"});
    EXPECT_EQ(changed.exitCode, 1) << changed.out << changed.err;
    EXPECT_TRUE(std::regex_search(changed.out, std::regex("\nconfig [^\n]*/link.cfg\"\n"))) << changed.out;
    EXPECT_TRUE(std::regex_search(changed.err, std::regex("^zolt: .*/link.cfg: the user values could not be saved: "
                                                          "cannot write the file \\(it is a symbolic link\\) ")))
        << changed.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.cfg")));
    EXPECT_EQ(readText(path("user.cfg")), kConfig);

    std::filesystem::create_symlink(path("changes.zolt"), path("link.zscene"));
    writeText(path("scenes.zolt"), "host.scene.new\n"
                                   "host.scene.load " + path("fifo") + "\n"
                                   "host.expect.result fail\n"
                                   "host.scene.load " + path("socket") + "\n"
                                   "host.expect.result fail\n"
                                   "host.scene.save " + path("link.zscene") + "\n"
                                   "host.expect.result fail\n"
                                   "host.scene.save " + path("fifo") + "\n"
                                   "host.expect.result fail\n"
                                   "host.scene.save " + path("folder") + "\n"
                                   "host.expect.result fail\n");
    const ProcessResult scenes = zolt({"@scenes.zolt"});
    EXPECT_EQ(scenes.exitCode, 0) << scenes.out << scenes.err;
    for (const char* reason : {"/fifo: cannot open the file \\(it is not a regular file\\)\n",
                               "/socket: cannot open the file \\(it is not a regular file\\)\n",
                               "/link.zscene: cannot write the file \\(it is a symbolic link\\)\n",
                               "/fifo: cannot write the file \\(it exists and is not a regular file\\)\n",
                               "/folder: cannot write the file \\(Is a directory\\)\n"})
        EXPECT_TRUE(std::regex_search(scenes.out, std::regex("\n  because [^\n]*" + std::string(reason)))) << reason;
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.zscene")));
    EXPECT_EQ(readText(path("changes.zolt")), "user.value name:kept.count value:9\n");
    EXPECT_EQ(std::filesystem::status(path("fifo")).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
}

// A read-only file (mode 444) of the user's is not replaced: a change of a read-only
// configuration file fails the run with the reason, and a scene save over a read-only scene
// file fails; each file keeps its bytes and its mode.
TEST_F(ZoltProcess, AReadOnlyFileIsNotReplaced)
{
    writeText(path("scene.zscene"), "read-only scene");
    for (const char* file : {"user.cfg", "scene.zscene"})
        ASSERT_EQ(::chmod(path(file).c_str(), 0444), 0);
    writeText(path("save.zolt"), "host.scene.new\n"
                                 "host.scene.save " + path("scene.zscene") + "\n"
                                 "host.expect.result 0x80000000\n"
                                 "user.value name:kept.count value:9\n");
    const ProcessResult result = zolt({"--config", "@user.cfg", "@save.zolt"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out,
        std::regex("\n  because [^\n]*/scene.zscene: cannot write the file \\(Permission denied\\)\n")))
        << result.out;
    EXPECT_TRUE(std::regex_search(result.err, std::regex("^zolt: .*/user.cfg: the user values could not be saved: "
                                                         "cannot write the file \\(Permission denied\\)")))
        << result.err;
    EXPECT_EQ(readText(path("user.cfg")), kConfig);
    EXPECT_EQ(readText(path("scene.zscene")), "read-only scene");
    for (const char* file : {"user.cfg", "scene.zscene"}) {
        struct stat status {};
        ASSERT_EQ(::stat(path(file).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u) << file;
    }
}

// A scene save and a change of the configuration file keep who may read and write the file:
// its owner, group, mode and access list, whether zolt runs as the superuser or as a user who
// is not. Where the new file could not keep them the save fails the run with the reason and
// the file is left as it was, byte for byte. The files, the kit and a copy of zolt with its
// SDK library (in the folders its RUNPATH names relative to itself) lie in a folder that the
// other user reaches wherever the build and the temporary folder are.
TEST_F(ZoltProcess, SavesKeepWhoMayReadAndWriteTheFileOrAreRefused)
{
    const ReachableFolder folder(mFolder, keptAccessSavers());
    const std::string skip = prepareKeptAccessFolder(folder);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_NO_FATAL_FAILURE(folder.place(ZOLT_PATH, "host/zolt", 0755));
    ASSERT_NO_FATAL_FAILURE(folder.place(ZOLT_SDK_PATH, "sdk/libzoltsdk.so", 0755));
    const std::string program = folder.file("host/zolt"), kit = folder.path();
    const std::string scene = folder.file("kept.zscene"), config = folder.file("user.cfg");
    const std::string save = folder.file("save.zolt"), changes = folder.file("changes.zolt");
    ASSERT_NO_FATAL_FAILURE(folder.write("save.zolt", "host.scene.new\nhost.scene.save " + scene + "\n"));
    ASSERT_NO_FATAL_FAILURE(folder.write("changes.zolt", "user.value name:kept.count value:9\n"));
    for (const KeptAccessCase& c : keptAccessCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(scene, c, "an old scene"));
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(config, c, kConfig));
        const FileAccess sceneBefore = fileAccessOf(scene), configBefore = fileAccessOf(config);
        const std::vector<std::string> names = namesInFolder(folder.path());
        ProcessOptions asSaver;
        asSaver.user = c.saver;
        const ProcessResult saved = runZolt(program, kit, {save}, asSaver);
        const ProcessResult changed = runZolt(program, kit, {"--config", config, changes}, asSaver);
        if (c.reason.empty()) {
            EXPECT_EQ(saved.exitCode, 0) << saved.out << saved.err;
            EXPECT_EQ(changed.exitCode, 0) << changed.out << changed.err;
        } else {
            EXPECT_EQ(saved.exitCode, 1) << saved.out << saved.err;
            EXPECT_NE(saved.out.find("\n  because " + scene + ": cannot write the file (" + c.reason + ")\n"),
                std::string::npos) << saved.out;
            EXPECT_EQ(changed.exitCode, 1) << changed.out << changed.err;
            EXPECT_EQ(changed.err.rfind("zolt: " + config + ": the user values could not be saved: cannot write the "
                                        "file (" + c.reason + ")", 0), 0u) << changed.err;
        }
        expectKeptAccess(scene, c, sceneBefore);
        expectKeptAccess(config, c, configBefore);
        EXPECT_EQ(namesInFolder(folder.path()), names) << "nothing left beside";
    }
}

// A failing service command prints its code with the code's name, and the reason where the
// command text did not make a command.
TEST_F(ZoltProcess, FailingCommandsPrintTheCodeNameAndReason)
{
    writeText(path("fails.zolt"), "no.such.command 1\n"
                                  "host.scene.new\n"
                                  "item.channel \"unterminated\n"
                                  "user.value name:kept.count value:9 extra:1\n");
    const ProcessResult result = zolt({"--config", "@user.cfg", "@fails.zolt"});
    EXPECT_EQ(result.exitCode, 1);
    const std::string expected[] = {
        "result no.such.command 0x80000006 (not found)\n  because no command no.such.command\n",
        "fails.zolt:1: no.such.command failed with 0x80000006 (not found): no command no.such.command\n",
        "result item.channel 0x80000003 (invalid argument)\n  because ",
        "result user.value 0x80000003 (invalid argument)\n  because no argument extra\n",
        "done 4 lines, 3 failed\n",
    };
    for (const std::string& text : expected)
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
}

} // namespace

// The pvxar-pack executable as a user runs it: usage, help and version, exit codes, messages with
// the system's reasons, refused self-overwrites, outputs that are no regular file, failed writes
// that keep the old archive, archives that keep who may read and write the file they replace, a
// stop by a signal while the archive is written, and documents nested deeply enough to exhaust a
// parser's stack.
#include "KeptAccess.h"
#include "ProcessFolder.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::string repeat(const std::string& text, size_t count)
{
    std::string result;
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// A folder of its own holding d.xml and r.xml (the bricks sample) and an old archive out.pvxar.
class PackProcess : public ProcessFolderTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeFolder("pack_process"));
        writeText(path("d.xml"), readText(std::string(PARVEX_SAMPLE_SOURCES_DIR) + "/bricks.description.xml"));
        writeText(path("r.xml"), readText(std::string(PARVEX_SAMPLE_SOURCES_DIR) + "/bricks.recipes.xml"));
        writeText(path("out.pvxar"), "an old archive");
        mkdir(path("folder").c_str(), 0755);
    }
};

TEST_F(PackProcess, CommandLinesGiveTheirExitCodesAndMessages)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments; // names are made paths of the folder where they start with '@'
        int exitCode;
        const char* out; // a regular expression the output must match
        const char* err; // the same for the error output
        std::function<void(const std::string& folder)> prepare;
    };
    const std::string deep = "<pvxdescription asmuid=\"1\"><graphs>" + repeat("<graph>", 60000);
    const Case cases[] = {
        {"no arguments", {}, 2, "", "^pvxar-pack: expected 3 arguments, got 0\nusage: pvxar-pack ", nullptr},
        {"two arguments", {"@d.xml", "@r.xml"}, 2, "", "usage: pvxar-pack ", nullptr},
        {"help", {"--help"}, 0, "^usage: pvxar-pack DESCRIPTION.xml RECIPES.xml OUTPUT.pvxar\n", "^$", nullptr},
        {"help among arguments", {"@d.xml", "-h", "@r.xml"}, 0, "^usage: ", "^$", nullptr},
        {"version", {"--version"}, 0, "^pvxar-pack [0-9]+\\.[0-9]+\n$", "^$", nullptr},
        {"unknown option", {"--fast", "@d.xml", "@r.xml", "@out.pvxar"}, 2, "",
         "^pvxar-pack: unknown option --fast\nusage: ", nullptr},
        {"packs", {"@d.xml", "@r.xml", "@new.pvxar"}, 0, "^$", "^$", nullptr},
        {"missing description", {"@absent.xml", "@r.xml", "@out.pvxar"}, 2, "",
         "^pvxar-pack: .*/absent.xml: No such file or directory\n$", nullptr},
        {"description is a folder", {"@folder", "@r.xml", "@out.pvxar"}, 2, "",
         "^pvxar-pack: .*/folder: Is a directory\n$", nullptr},
        {"output over the description", {"@d.xml", "@r.xml", "@d.xml"}, 2, "",
         "^pvxar-pack: .*/d.xml: the output would overwrite the input .*/d.xml\n$", nullptr},
        {"output over the recipes by another name", {"@d.xml", "@r.xml", "@folder/../r.xml"}, 2, "",
         "would overwrite the input .*/r.xml\n$", nullptr},
        {"output in a missing folder", {"@d.xml", "@r.xml", "@absent/out.pvxar"}, 1, "",
         "^pvxar-pack: .*/absent/out.pvxar: No such file or directory\n$", nullptr},
        {"output is a folder", {"@d.xml", "@r.xml", "@folder"}, 1, "", "^pvxar-pack: .*/folder: Is a directory\n$",
         nullptr},
        {"malformed description", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/d.xml:3: [^\n]+\n$",
         [](const std::string& f) { writeText(f + "/d.xml", "<pvxdescription asmuid=\"1\">\n<graphs>\n</graph>"); }},
        {"description holding a NUL", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/d.xml:2: holds a NUL byte\n$",
         [](const std::string& f) { writeText(f + "/d.xml", std::string("<a>\n<b>\0</b></a>", 15)); }},
        {"deeply nested description", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/d.xml:1: elements nested deeper than 256 levels\n$",
         [&deep](const std::string& f) { writeText(f + "/d.xml", deep); }},
        {"deeply nested recipes", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/r.xml:2: elements nested deeper than 256 levels\n$",
         [](const std::string& f) { writeText(f + "/r.xml", "<pvxrecipes>\n" + repeat("<recipe>", 60000)); }},
        // The linker would refuse the archive: no archive is written.
        {"image recipe without its image input", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/r.xml:2: pattern \"image\" needs its parameter \"image\" bound to an image input\n$",
         [](const std::string& f) {
             writeText(f + "/d.xml", "<pvxdescription asmuid=\"5\"><graphs><graph label=\"G\">\n"
                                     "<outputs><output uid=\"100\" identifier=\"picture\" format=\"0\"/></outputs>\n"
                                     "<inputs><input identifier=\"picture\" uid=\"3\" type=\"5\" alteroutputs=\"100\"/>"
                                     "</inputs>\n</graph></graphs></pvxdescription>\n");
             writeText(f + "/r.xml", "<pvxrecipes>\n<recipe output=\"100\" pattern=\"image\">\n"
                                     "<param name=\"fallback\" value=\"1,0,0,1\"/></recipe>\n</pvxrecipes>\n");
         }},
        {"recipes without a root", {"@d.xml", "@r.xml", "@out.pvxar"}, 1, "",
         "^pvxar-pack: .*/r.xml:2: the root element must be <pvxrecipes>\n$",
         [](const std::string& f) { writeText(f + "/r.xml", "<!-- recipes -->\n<recipes/>"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.prepare)
            c.prepare(mFolder);
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument[0] == '@' ? path(argument.substr(1)) : argument);
        const std::string description = readText(path("d.xml"));
        const std::string recipes = readText(path("r.xml"));

        const ProcessResult result = runProcess(PVXAR_PACK_PATH, arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(std::regex_search(result.out, std::regex(c.out))) << result.out;
        EXPECT_TRUE(std::regex_search(result.err, std::regex(c.err))) << result.err;
        // Inputs are never touched; the old archive stays unless the run succeeded.
        EXPECT_EQ(readText(path("d.xml")), description);
        EXPECT_EQ(readText(path("r.xml")), recipes);
        EXPECT_EQ(readText(path("out.pvxar")), "an old archive");
        std::set<std::string> expected = {"d.xml", "r.xml", "out.pvxar", "folder"};
        if (c.exitCode == 0 && c.arguments.size() == 3 && c.arguments[2] == "@new.pvxar")
            expected.insert("new.pvxar");
        EXPECT_EQ(folderEntries(mFolder), expected) << "no temporary file is left behind";
    }
}

// A write that fails part way (here: the file-size limit) keeps the old archive whole.
TEST_F(PackProcess, AFailedWriteKeepsTheOldArchive)
{
    // Below the archive's size, above the size of the message.
    ProcessOptions limited;
    limited.fileSizeLimit = 1024;
    const ProcessResult failed =
        runProcess(PVXAR_PACK_PATH, {path("d.xml"), path("r.xml"), path("out.pvxar")}, limited);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(std::regex_search(failed.err, std::regex("^pvxar-pack: .*/out.pvxar: File too large\n$")))
        << failed.err;
    EXPECT_EQ(readText(path("out.pvxar")), "an old archive");
    EXPECT_EQ(folderEntries(mFolder), (std::set<std::string>{"d.xml", "r.xml", "out.pvxar", "folder"}));

    const ProcessResult packed = runProcess(PVXAR_PACK_PATH, {path("d.xml"), path("r.xml"), path("out.pvxar")});
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(readText(path("out.pvxar")).substr(0, 4), "PVXA");
    struct stat status{};
    ASSERT_EQ(stat(path("out.pvxar").c_str(), &status), 0);
    EXPECT_NE(status.st_mode & 0044, 0u) << "the archive keeps the old file's permissions, not a temporary file's";
}

// An output that is a symbolic link (to a file or to nothing), a fifo, a socket, a folder or
// a read-only file is refused with its reason and left as it was: the file a link names keeps
// what it holds, the read-only file its bytes and mode.
TEST_F(PackProcess, AnOutputItMayNotReplaceIsRefusedAndKept)
{
    std::vector<RefusedTarget> targets;
    ASSERT_NO_FATAL_FAILURE(makeRefusedTargets(mFolder, "out", ".pvxar", targets));
    const std::set<std::string> before = folderEntries(mFolder);
    for (const RefusedTarget& target : targets)
    {
        SCOPED_TRACE(target.label);
        const ProcessResult result = runProcess(PVXAR_PACK_PATH, {path("d.xml"), path("r.xml"), target.path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "pvxar-pack: " + target.path + ": " + target.reason + "\n");
        expectRefusedTargetKept(target);
        EXPECT_EQ(folderEntries(mFolder), before) << "nothing made beside";
    }
}

// An archive written over a file keeps who may read and write it: the file's owner, group,
// mode and access list, whether pvxar-pack runs as the superuser or as a user who is not.
// Where the new file could not keep them the run fails with the reason and the file is left
// as it was, byte for byte. The run's files and a copy of pvxar-pack lie in a folder that the
// other user reaches wherever the build and the temporary folder are.
TEST_F(PackProcess, AnArchiveKeepsWhoMayReadAndWriteTheFileOrIsRefused)
{
    const ReachableFolder folder(mFolder, keptAccessSavers());
    const std::string skip = prepareKeptAccessFolder(folder);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string samples = PARVEX_SAMPLE_SOURCES_DIR;
    ASSERT_NO_FATAL_FAILURE(folder.place(PVXAR_PACK_PATH, "program/pvxar-pack", 0755));
    ASSERT_NO_FATAL_FAILURE(folder.place(samples + "/bricks.description.xml", "d.xml", 0644));
    ASSERT_NO_FATAL_FAILURE(folder.place(samples + "/bricks.recipes.xml", "r.xml", 0644));
    const std::string program = folder.file("program/pvxar-pack"), output = folder.file("kept.pvxar");
    for (const KeptAccessCase& c : keptAccessCases())
    {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(output, c, "an old archive"));
        const FileAccess before = fileAccessOf(output);
        const std::set<std::string> entries = folderEntries(folder.path());
        ProcessOptions asSaver;
        asSaver.user = c.saver;
        const ProcessResult result =
            runProcess(program, {folder.file("d.xml"), folder.file("r.xml"), output}, asSaver);
        EXPECT_EQ(result.exitCode, c.reason.empty() ? 0 : 1) << result.err;
        EXPECT_EQ(result.err, c.reason.empty() ? "" : "pvxar-pack: " + output + ": " + c.reason + "\n");
        expectKeptAccess(output, c, before);
        EXPECT_EQ(folderEntries(folder.path()), entries) << "nothing left beside";
    }
}

// SIGINT, SIGTERM or SIGHUP while the archive is written: the new file beside OUTPUT is
// removed, the old archive stays whole, and the process ends by that signal. The probe takes
// the signals and writes as pvxar-pack does, and holds its write until the signal has been
// sent; an alarm it inherits ends it should it never end.
TEST_F(PackProcess, ASignalWhileTheArchiveIsWrittenRemovesTheNewFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(signal);
        int input[2];
        int output[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            dup2(input[0], 0);
            dup2(output[1], 1);
            for (int fd : {input[0], input[1], output[0], output[1]})
                close(fd);
            for (int stop : {SIGINT, SIGTERM, SIGHUP})
                std::signal(stop, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            alarm(60);
            execl(PVXAR_PACK_STOP_PROBE_PATH, PVXAR_PACK_STOP_PROBE_PATH, path("out.pvxar").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        std::string printed;
        char byte;
        while (printed.find('\n') == std::string::npos && read(output[0], &byte, 1) == 1)
            printed += byte;
        EXPECT_EQ(printed, "writing\n");
        std::set<std::string> writing = folderEntries(mFolder);
        EXPECT_EQ(writing.size(), 5u) << "the new file beside out.pvxar";

        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(input[1]);
        close(output[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(folderEntries(mFolder), (std::set<std::string>{"d.xml", "r.xml", "out.pvxar", "folder"}));
        EXPECT_EQ(readText(path("out.pvxar")), "an old archive");
    }
}

} // namespace

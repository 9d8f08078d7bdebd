// zolt stopped by SIGTERM, SIGINT or SIGHUP in the middle of a run: the plug-in's
// temporary files and any file half-way written beside its target (a bake's Targa file,
// the scene file, the configuration file, a presets file) are removed, files of the
// user's beside the targets stay, and zolt ends as killed by that signal (a shell sees
// 128 + its number). The script comes through a pipe, so the test decides when zolt has
// run far enough; the temporary folder is one of the test's own, checked empty afterwards.
#include "ProcessFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every output of the sample bricks.pvxar on, with automatic export, at 1024 x 1024: five
// temporary Targa files of 4 MB.
constexpr const char* kSetup = "host.scene.new\n"
                               "host.select defaultShader001\n"
                               "parvex.create\n"
                               "parvex.load Parvex001 bricks.pvxar\n"
                               "host.channel.set Parvex001 Autoexport.Enabled 1\n"
                               "parvex.activate Parvex001 basecolor\n"
                               "parvex.activate Parvex001 normal\n"
                               "parvex.activate Parvex001 roughness\n"
                               "parvex.activate Parvex001 height\n"
                               "parvex.activate Parvex001 metallic\n"
                               "parvex.texturesize Parvex001 5\n"
                               "host.select\n";
constexpr std::size_t kTargaBytes = 18 + 1024 * 1024 * 4;
// A scene with no temporary file: the stop's cleanup is quick, so that a stop that comes
// while a file is written ends zolt before that file is whole.
constexpr const char* kBareSetup = "host.scene.new\n"
                                   "host.select\n";

// A file zolt writes again and again through a new file beside it, and how to tell the
// new file and a whole target. The user has a file of a name such writers have used. The
// files hold a text of a megabyte ("%BIG%"), so that a stop comes while one is written.
struct Writer {
    const char* what;
    const char* folder;  // of the target, in the test's folder ("" for the folder itself)
    const char* prepare; // script lines run once before
    const char* once;    // the script lines of one write; "%N" counts the writes
    const char* writing; // a part of the name of the file being written
    const char* target;
    const char* wholeEnd; // how the whole target ends
    const char* usersFile;
};
const Writer kBake = {"a bake", "baked", "", "host.answer folder baked\nparvex.bake Parvex001\n", ".tga.", "", "", ""};
const Writer kScene = {"the scene", "scenes",
    "host.item.new mask\n!channel.create big string item:mask001\nhost.channel.set mask001 big %BIG%\n",
    "host.scene.save scenes/mine.zscene\n", "mine.zscene.", "mine.zscene", "</zoltScene>\n", "mine.zscene.saving"};
const Writer kConfig = {"the configuration", "", "", "user.value name:kept.count value:%N\n", "user.cfg.",
    "user.cfg", "\n", "user.cfg.tmp"};
const Writer kPresets = {"a presets file", "presets",
    "host.select defaultShader001\nparvex.create\nparvex.load Parvex001 showcase.pvxar\n"
    "host.channel.set Parvex001 label %BIG%\n",
    "host.answer files presets/mine.pvxprs\nparvex.loadpreset Parvex001 1\n", "zoltpvx", "mine.pvxprs",
    "</pvxpresets>\n", "zoltpvxMine01.pvxprs"};

// The text with every "%BIG%" a megabyte of letters and "%N" the number.
std::string filled(std::string text, int n = 0)
{
    for (std::size_t at; (at = text.find("%BIG%")) != std::string::npos;)
        text.replace(at, 5, std::string(1 << 20, 'x'));
    for (std::size_t at; (at = text.find("%N")) != std::string::npos;)
        text.replace(at, 2, std::to_string(n));
    return text;
}

class ZoltSignal : public ProcessFolderTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeFolder("zolt_signal"));
        for (const char* folder : {"tmp", "baked", "scenes", "presets"})
            fs::create_directory(path(folder));
        writeText(path("user.cfg"), filled("# %BIG%\nuservalue kept.count integer 7\n"));
        fs::copy_file(std::string(PARVEX_SAMPLES_DIR) + "/showcase.pvxar", path("showcase.pvxar"));
        fs::copy_file(std::string(PARVEX_SAMPLES_DIR) + "/bricks.pvxar", path("bricks.pvxar"));
    }

    void TearDown() override
    {
        if (mChild > 0) {
            ::kill(mChild, SIGKILL);
            ::waitpid(mChild, nullptr, 0);
        }
        if (mScript >= 0)
            ::close(mScript);
        ProcessFolderTest::TearDown();
    }

    // Starts zolt in the folder on the script it reads from the pipe mScript, with the
    // folder's "tmp" as its temporary folder and the signals' default handling.
    void start()
    {
        // Nothing of an earlier run may be taken for this one's output.
        ASSERT_EQ(::close(::open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)), 0);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        mChild = ::fork();
        ASSERT_GE(mChild, 0);
        if (mChild == 0) {
            ::dup2(pipeFds[0], 0);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            const int out = ::open(path("out.txt").c_str(), O_WRONLY | O_APPEND);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (::chdir(mFolder.c_str()) != 0)
                ::_exit(126);
            ::setenv("TMPDIR", path("tmp").c_str(), 1);
            for (int signal : {SIGINT, SIGTERM, SIGHUP})
                std::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execl(ZOLT_PATH, ZOLT_PATH, "--kit", PARVEX_KIT_DIR, "--config", "user.cfg", "/dev/stdin",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[0]);
        mScript = pipeFds[1];
    }

    void send(const std::string& lines)
    {
        ASSERT_EQ(::write(mScript, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }

    // Waits up to a minute for the condition; false when it never held.
    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A file in a folder of the test's ("" for the test's folder itself).
    std::string in(const std::string& folder, const std::string& name) const
    {
        return folder.empty() ? path(name) : path(folder + "/" + name);
    }

    // The names in a folder of the test's, or those that contain the text.
    std::vector<std::string> names(const std::string& folder, const std::string& part = "") const
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(path(folder)))
            if (entry.path().filename().string().find(part) != std::string::npos)
                found.push_back(entry.path().filename().string());
        return found;
    }

    // How zolt ended: the signal that killed it, or -1 for anything else (an exit, or
    // still running after a minute, when it is killed).
    int endingSignal()
    {
        int status = 0;
        if (!waitFor([&] { return ::waitpid(mChild, &status, WNOHANG) == mChild; })) {
            ::kill(mChild, SIGKILL);
            ::waitpid(mChild, &status, 0);
            mChild = -1;
            return -1;
        }
        mChild = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

    pid_t mChild = -1;
    int mScript = -1;
};

TEST_F(ZoltSignal, TemporaryAndHalfWrittenFilesGoAndZoltEndsByTheSignal)
{
    const struct {
        const char* label;
        int signal;
        const Writer* writer; // sent while it writes, else between lines
        int writes;
    } cases[] = {
        {"SIGTERM between lines", SIGTERM, nullptr, 0},
        {"SIGINT between lines", SIGINT, nullptr, 0},
        {"SIGHUP between lines", SIGHUP, nullptr, 0},
        {"SIGTERM while baking", SIGTERM, &kBake, 20},
        {"SIGINT while baking", SIGINT, &kBake, 20},
        {"SIGTERM while saving the scene", SIGTERM, &kScene, 100},
        {"SIGINT while saving the scene", SIGINT, &kScene, 100},
        {"SIGTERM while saving the configuration", SIGTERM, &kConfig, 100},
        {"SIGHUP while saving the configuration", SIGHUP, &kConfig, 100},
        {"SIGTERM while saving presets", SIGTERM, &kPresets, 100},
        {"SIGINT while saving presets", SIGINT, &kPresets, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Writer* w = c.writer;
        const std::string users = w && *w->usersFile ? in(w->folder, w->usersFile) : "";
        if (!users.empty())
            writeText(users, "the user's own");
        ASSERT_NO_FATAL_FAILURE(start());
        const bool bare = w && w != &kBake;
        send(bare ? kBareSetup : kSetup);
        // "> host.select" is printed once the lines before it have run.
        ASSERT_TRUE(waitFor([&] { return readText(path("out.txt")).find("> host.select\n") != std::string::npos; }))
            << readText(path("out.txt"));
        ASSERT_EQ(names("tmp", "zoltpvx").size(), bare ? 0u : 5u) << readText(path("out.txt"));
        if (w) {
            std::string lines = filled(w->prepare);
            for (int n = 0; n < c.writes; ++n)
                lines += filled(w->once, n);
            send(lines);
            // The writer writes "TARGET.XXXXXX" (presets "zoltpvxXXXXXX.pvxprs") and
            // renames it when it is whole.
            auto writing = [&] {
                for (const std::string& name : names(w->folder, w->writing))
                    if (in(w->folder, name) != users)
                        return true;
                return false;
            };
            ASSERT_TRUE(waitFor(writing)) << "no file of " << w->what << " seen half-written\n"
                                          << readText(path("out.txt"));
        }
        ::kill(mChild, c.signal);
        EXPECT_EQ(endingSignal(), c.signal) << readText(path("out.txt"));

        EXPECT_EQ(names("tmp"), std::vector<std::string>{}) << "nothing left in the temporary folder";
        EXPECT_EQ(names("baked", ".tga."), std::vector<std::string>{}) << "no half-written bake file";
        for (const std::string& baked : names("baked"))
            EXPECT_EQ(fs::file_size(path("baked/" + baked)), kTargaBytes) << baked << " is whole";
        for (const Writer* other : {&kScene, &kConfig, &kPresets}) {
            for (const std::string& name : names(other->folder, other->writing))
                EXPECT_EQ(in(other->folder, name), users) << "no half-written file of " << other->what;
            const std::string target = in(other->folder, other->target);
            if (fs::exists(target)) {
                const std::string text = readText(target);
                const std::string end = other->wholeEnd;
                EXPECT_TRUE(text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
                    << target << " is whole:\n" << text;
            }
        }
        if (!users.empty()) {
            EXPECT_EQ(readText(users), "the user's own");
            fs::remove(users);
        }
        ::close(mScript);
        mScript = -1;
        for (const char* folder : {"baked", "scenes", "presets"}) {
            fs::remove_all(path(folder));
            fs::create_directory(path(folder));
        }
        for (const std::string& name : names("", kConfig.writing))
            fs::remove(path(name));
    }
}

} // namespace

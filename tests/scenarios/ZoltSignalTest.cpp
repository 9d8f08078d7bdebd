// zolt stopped by SIGTERM, SIGINT or SIGHUP in the middle of a run: the plug-in's
// temporary files and any half-written Targa file beside a bake target are removed, and
// zolt ends as killed by that signal (a shell sees 128 + its number). The script comes
// through a pipe, so the test decides when zolt has run far enough; the temporary folder
// is one of the test's own, checked empty afterwards.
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

class ZoltSignal : public ProcessFolderTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeFolder("zolt_signal"));
        fs::create_directory(path("tmp"));
        fs::create_directory(path("baked"));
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
            ::execl(ZOLT_PATH, ZOLT_PATH, "--kit", PARVEX_KIT_DIR, "/dev/stdin", static_cast<char*>(nullptr));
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
        bool whileBaking; // sent while a bake's file is half-written, else between lines
    } cases[] = {
        {"SIGTERM between lines", SIGTERM, false},
        {"SIGINT between lines", SIGINT, false},
        {"SIGHUP between lines", SIGHUP, false},
        {"SIGTERM while baking", SIGTERM, true},
        {"SIGINT while baking", SIGINT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(start());
        send(kSetup);
        // "> host.select" is printed once the lines before it have run.
        ASSERT_TRUE(waitFor([&] { return readText(path("out.txt")).find("> host.select\n") != std::string::npos; }))
            << readText(path("out.txt"));
        ASSERT_EQ(names("tmp", "zoltpvx").size(), 5u) << readText(path("out.txt"));
        if (c.whileBaking) {
            for (int bake = 0; bake < 20; ++bake)
                send("host.answer folder baked\nparvex.bake Parvex001\n");
            // The saver writes "NAME.tga.XXXXXX" and renames it when it is whole.
            ASSERT_TRUE(waitFor([&] { return !names("baked", ".tga.").empty(); })) << "no bake file seen half-written";
        }
        ::kill(mChild, c.signal);
        EXPECT_EQ(endingSignal(), c.signal) << readText(path("out.txt"));

        EXPECT_EQ(names("tmp"), std::vector<std::string>{}) << "nothing left in the temporary folder";
        EXPECT_EQ(names("baked", ".tga."), std::vector<std::string>{}) << "no half-written bake file";
        for (const std::string& baked : names("baked"))
            EXPECT_EQ(fs::file_size(path("baked/" + baked)), kTargaBytes) << baked << " is whole";
        ::close(mScript);
        mScript = -1;
        fs::remove_all(path("baked"));
        fs::create_directory(path("baked"));
    }
}

} // namespace

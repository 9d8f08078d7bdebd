// The host's files (scene files, the configuration file) and what is not a regular file:
// the reader refuses it at once with its reason (a fifo is never waited on), and a save
// refuses it, and a read-only file, and leaves it as it was (a symbolic link is neither
// replaced nor written through).

#include "HostFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "RefusedTargets.h"

#include "zolt/core/SceneFile.h"
#include "zolt/core/UserValues.h"

namespace {

namespace fs = std::filesystem;

class NonRegularFiles : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        char pattern[] = "/tmp/nonregular-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        HostFixture::TearDown();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string folder;
};

// Scene loads and configuration files read through the host's one reader: a fifo, a device,
// a socket (which no open takes) and a folder are refused at once with the reason. A watchdog opens the fifo's other end
// should a reader wait on it, and closes it at once.
TEST_F(NonRegularFiles, ReadersRefuseWhatIsNoRegularFileAtOnce)
{
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder + "/folder");
    ASSERT_TRUE(makeSocketFile(folder, "socket"));
    const struct {
        std::string path;
        std::string reason;
    } files[] = {
        {fifo, "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
        {folder + "/socket", "it is not a regular file"},
        {folder + "/folder", std::strerror(EISDIR)},
    };
    const struct {
        const char* name;
        std::function<std::string(const std::string& path)> read; // the reason of a refusal, "" when read
    } readers[] = {
        {"scene", [this](const std::string& path) {
             std::string reason;
             return zolt::SceneFile::load(*host, path, reason) ? std::string() : reason;
         }},
        {"configuration", [](const std::string& path) {
             zolt::UserValues values;
             std::vector<zolt::ConfigProblem> problems;
             if (ZtSucceeded(values.setConfigFile(path, &problems)))
                 return std::string();
             return problems.empty() ? std::string("no reason") : problems.front().reason;
         }},
    };
    for (const auto& reader : readers) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(reader.name) + " " + file.path);
            auto reading = std::async(std::launch::async, [&] { return reader.read(file.path); });
            if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                // A writer that comes and goes: the reader's open returns, its read ends.
                const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (unblock >= 0)
                    ::close(unblock);
                reading.wait();
                FAIL() << "the reader waited on " << file.path;
            }
            const std::string reason = reading.get();
            EXPECT_NE(reason.find(file.reason), std::string::npos) << reason;
        }
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// A save over a symbolic link, a fifo, a socket, a folder or a read-only file fails with the
// reason and leaves the target as it was (the read-only file byte for byte, with its mode);
// nothing is made beside it.
TEST_F(NonRegularFiles, SavesRefuseWhatTheyMayNotReplaceAndLeaveItAsItWas)
{
    std::vector<RefusedTarget> targets;
    ASSERT_NO_FATAL_FAILURE(makeRefusedTargets(folder, "saved", "", targets));
    const std::vector<std::string> before = names();
    const struct {
        const char* name;
        std::function<std::string(const std::string& path)> save; // the reason of a failure, "" when saved
    } writers[] = {
        {"scene", [this](const std::string& path) {
             std::string reason;
             return zolt::SceneFile::save(*scene, path, reason) ? std::string() : reason;
         }},
        {"configuration", [](const std::string& path) {
             zolt::UserValues values;
             std::string reason;
             if (values.define("count", "integer", "config") != ZT_OK)
                 return std::string("not defined");
             return values.saveConfig(path, &reason) == ZT_OK ? std::string() : reason;
         }},
    };
    for (const auto& writer : writers) {
        for (const RefusedTarget& target : targets) {
            SCOPED_TRACE(std::string(writer.name) + " over " + target.label);
            const std::string reason = writer.save(target.path);
            EXPECT_NE(reason.find("cannot write the file (" + target.reason + ")"), std::string::npos) << reason;
            expectRefusedTargetKept(target);
            EXPECT_EQ(names(), before) << "nothing made beside";
        }
    }
}

} // namespace

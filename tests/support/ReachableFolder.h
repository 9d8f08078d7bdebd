#pragma once

// A folder that other users may reach, for the tests that act as another user wherever the
// checkout, the build and the temporary folder are: the test's own folder when they reach it,
// else a fresh one under a standard temporary folder they reach; and copies of the files and
// programs they use placed in it, since those of the build may be out of their reach.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "UserIds.h"

// Whether a process with the user's ids may look into the folder and read what it holds, as
// the system judges: a child takes the ids for good and asks. Needs the superuser.
inline bool userMayReach(const std::string& folder, const UserIds& user)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(becomeUser(user) && ::access(folder.c_str(), R_OK | X_OK) == 0 ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool usersMayReach(const std::string& folder, const std::vector<UserIds>& users)
{
    for (const UserIds& user : users)
        if (!userMayReach(folder, user))
            return false;
    return true;
}

// The folder, opened to every user (mode 755; a test gives more where the users write in it),
// for one test: the test's own folder when every one of the users reaches it, else a fresh
// folder under /tmp, /var/tmp or /dev/shm, the first they reach, removed with its content
// when this is destroyed. When none is reachable, reason() says why and the folder is empty.
class ReachableFolder {
public:
    ReachableFolder(const std::string& own, const std::vector<UserIds>& users)
    {
        if (::chmod(own.c_str(), 0755) == 0 && usersMayReach(own, users)) {
            mPath = own;
            return;
        }
        const std::string name = std::filesystem::path(own).filename().string();
        for (const char* standard : {"/tmp", "/var/tmp", "/dev/shm"}) {
            std::string pattern = std::string(standard) + "/" + name + "_XXXXXX";
            if (!::mkdtemp(pattern.data()))
                continue;
            if (::chmod(pattern.c_str(), 0755) == 0 && usersMayReach(pattern, users)) {
                mPath = mFresh = pattern;
                return;
            }
            ::rmdir(pattern.c_str());
        }
        std::set<uid_t> named;
        std::string uids;
        for (const UserIds& user : users)
            if (named.insert(user.uid).second)
                uids += (uids.empty() ? "uid " : ", uid ") + std::to_string(user.uid);
        mReason = "no folder that " + uids + " may reach: neither " + own + " nor a new one in /tmp, /var/tmp or "
                  "/dev/shm";
    }
    ~ReachableFolder()
    {
        std::error_code ignored;
        if (!mFresh.empty())
            std::filesystem::remove_all(mFresh, ignored);
    }
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    // "" when the users reach the folder; else why no folder was found.
    const std::string& reason() const { return mReason; }

    // Writes `text` as the file `name` of the folder, which the users may read (mode 644).
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(file(name), std::ios::binary) << text;
        ASSERT_EQ(::chmod(file(name).c_str(), 0644), 0) << file(name) << ": " << std::strerror(errno);
    }

    // Copies the file `source` to `name` in the folder, making the folders of `name` (mode
    // 755), and gives the copy `mode`: 644 for a file the users read, 755 for a program they
    // run. A fatal failure when it cannot.
    void place(const std::string& source, const std::string& name, mode_t mode) const
    {
        namespace fs = std::filesystem;
        fs::path folder = mPath;
        for (const fs::path& part : fs::path(name).parent_path()) {
            folder /= part;
            ASSERT_TRUE(::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) << folder << ": " << std::strerror(errno);
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0) << folder << ": " << std::strerror(errno);
        }
        const fs::path copy = file(name);
        std::error_code error;
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << source << " to " << copy << ": " << error.message();
        ASSERT_EQ(::chmod(copy.c_str(), mode), 0) << copy << ": " << std::strerror(errno);
    }

private:
    std::string mPath;
    std::string mFresh; // the folder made here, removed at the end
    std::string mReason;
};

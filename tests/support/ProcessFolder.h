#pragma once

// Whole text files and a folder of the test's own, for the tests of command-line tools.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder under the test's temporary folder, removed with its content after the test.
class ProcessFolderTest : public testing::Test
{
protected:
    // Makes the folder, named PREFIX_XXXXXX; a fatal failure when it cannot be made.
    void makeFolder(const std::string& prefix)
    {
        std::string pattern = testing::TempDir() + "/" + prefix + "_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override
    {
        if (!mFolder.empty())
            std::system(("rm -rf '" + mFolder + "'").c_str());
    }

    std::string path(const std::string& name) const { return mFolder + "/" + name; }

    std::string mFolder;
};

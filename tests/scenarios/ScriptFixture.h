#pragma once
// A headless host set up as zolt sets it up, with a current scene, running script lines
// in-process and keeping what they print.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostSetup.h"
#include "Printer.h"
#include "ScriptRunner.h"
#include "zolt/core/Host.h"

// Removes a folder and its content when the test ends, also after a fatal failure.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { std::filesystem::remove_all(path); }
};

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<zolt::Host>();
        host->makeCurrent();
        options.kit = ::testing::TempDir();
        zolt::headless::SetUpHost(*host, options, printer);
        runner = std::make_unique<zolt::headless::ScriptRunner>(*host, printer);
        run({"host.scene.new"});
        out.str("");
    }

    // Runs lines; answers how many failed.
    int run(const std::vector<std::string>& lines)
    {
        const int before = runner->failures();
        for (const std::string& line : lines)
            runner->runLine("test", line);
        runner->finish();
        return runner->failures() - before;
    }
    // Whether a line was printed whole.
    bool printed(const std::string& line) const
    {
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) {
            if (l == line)
                return true;
        }
        return false;
    }

    std::ostringstream out;
    zolt::headless::Printer printer{out};
    zolt::headless::Options options;
    std::unique_ptr<zolt::Host> host;
    std::unique_ptr<zolt::headless::ScriptRunner> runner;
};

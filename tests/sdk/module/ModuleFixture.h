#pragma once
// A host with the test module loaded (once per process) and installed; the module's
// record of calls is read through its exported functions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zolt/core/Host.h"
#include "zolt/sdk.h"
#include "zolt/server/Module.h"
#include "zolt/server/ServerCommand.h"

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test module, loaded with zt::LoadModule on first use.
    static zt::LoadedModule& loaded();
    // The module's record right after it was loaded.
    static const std::vector<std::string>& startupEvents();
    // The module's record, one entry per line.
    static std::vector<std::string> events();
    static void clearEvents();
    // Whether the lines occur in the record in this order (others may come between).
    static bool inOrder(const std::vector<std::string>& lines);
    static int countOf(const std::string& line);

    // Makes a scene and makes it current.
    zolt::Scene& newScene();
    // Makes an item of a type in the current scene.
    zolt::Item& make(const std::string& typeName);
    // A command object made from a text (arguments filled), as the host's server view.
    zolt::Ref<zt::ServerCommand> command(const std::string& text);
    // Runs a query text; the values as text, the result in rc.
    std::vector<std::string> query(const std::string& text, ZtResult* rc);

    std::unique_ptr<zolt::Host> host;
    zolt::Ref<zolt::Scene> scene;
};

#pragma once
// A host with the plug-in module (the kit's parvex.so) loaded once per process and
// installed into a fresh host for each test, with one current scene, and the helpers
// every module test uses: archive paths, running commands, the item selection, a
// material item made as a user makes it, item counts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zolt/core/Host.h"
#include "zolt/sdk.h"
#include "zolt/server/Module.h"
#include "zolt/server/ServerCommand.h"

class ParvexModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static zt::Module& module();

    // A sample archive of the build, and a test data file, by file name.
    static std::string sample(const std::string& name);
    static std::string fixture(const std::string& name);

    // Runs a command text through the host's command service and answers its result.
    ZtResult run(const std::string& text);
    // Makes the items the item selection, in this order.
    void select(const std::vector<CZtUser_Item>& items);
    // A new material item made by "parvex.create" under the default shader, which is
    // selected alone first.
    CZtUser_Item created();
    // Items of a type in the scene.
    unsigned count(const std::string& typeName);

    // A command object made from a text, as the host's server view.
    zolt::Ref<zt::ServerCommand> command(const std::string& text);
    // Makes an item of a type in the current scene.
    CZtUser_Item make(const std::string& typeName);
    // Saves the current scene as that file and loads it back as the current scene, which the
    // host then evaluates.
    void saveAndReload(const std::string& path);

    std::unique_ptr<zolt::Host> host;
    zolt::Ref<zolt::Scene> scene;
};

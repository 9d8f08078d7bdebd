#pragma once
// A host with the plug-in module (the kit's parvex.so) loaded once per process and
// installed into a fresh host for each test, with one current scene.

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

    // A command object made from a text, as the host's server view.
    zolt::Ref<zt::ServerCommand> command(const std::string& text);
    // Makes an item of a type in the current scene.
    CZtUser_Item make(const std::string& typeName);

    std::unique_ptr<zolt::Host> host;
    zolt::Ref<zolt::Scene> scene;
};

#pragma once
// A host with the probe module loaded (once per process) and installed, a current
// scene, and the module's record of calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zolt/core/Host.h"
#include "zolt/sdk.h"
#include "zolt/server/Module.h"

class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static zt::LoadedModule& loaded();
    // The record since the last clear, one entry per line.
    static std::vector<std::string> events();
    static void clearEvents();
    // Record lines that start with a prefix.
    static std::vector<std::string> eventsStarting(const std::string& prefix);

    // A new item of a type in the current scene (no settle).
    CZtUser_Item make(const std::string& typeName);
    // Runs a command text as a user would; the host settles afterwards.
    ZtResult run(const std::string& text);
    // An integer channel's value in the "edit" action at time 0.
    int intValue(const CZtUser_Item& item, const std::string& channel);
    // Sets the current time and settles, as a user moving the time slider.
    void setTime(double time);

    std::unique_ptr<zolt::Host> host;
    zolt::Ref<zolt::Scene> scene;
};

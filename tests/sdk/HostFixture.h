#pragma once
// A fresh host with one current scene (render item, base material, base shader) and
// helpers to make items and run commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zolt/core/Host.h"
#include "zolt/sdk.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new item of a type in the current scene, as a wrapper.
    CZtUser_Item make(const std::string& typeName);
    // Runs a command text through the SDK's command service.
    ZtResult run(const std::string& text);
    // Runs a command text through the host's command service as a whole, zero bytes
    // included (the SDK takes a C string, which ends at the first zero byte).
    ZtResult runWhole(const std::string& text);
    // The values a query text answers (through NewCommand and QueryIndex); rc receives
    // the query's result.
    std::vector<std::string> query(const std::string& text, ZtResult* rc = nullptr);
    // The raw value of a channel of an item, in a layer.
    zolt::Value value(const CZtUser_Item& item, const std::string& channel,
        zolt::ChannelLayer layer = zolt::ChannelLayer::Edit, double time = 0.0);

    // The type names of an item's children, in order.
    static std::vector<std::string> childTypes(const CZtUser_Item& parent);

    std::unique_ptr<zolt::Host> host;
    zolt::Ref<zolt::Scene> scene;
};

#pragma once
// A host with a current scene, the plug-in's log subsystem and a "Parvex" material item.

#include <initializer_list>
#include <string>

#include "HostFixture.h"

class MaterialItemFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the text and fails the test when the command fails.
    void runOk(const std::string& text);
    // Creates channels of the item through "channel.create", each given as "NAME TYPE";
    // fails the test when one cannot be created.
    void createChannels(const CZtUser_Item& item, std::initializer_list<const char*> channels);

    CZtUser_Item material;
};

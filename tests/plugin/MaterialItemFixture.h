#pragma once
// A host with a current scene, the plug-in's log subsystem and a "Parvex" material item.

#include <string>

#include "HostFixture.h"

class MaterialItemFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the text and fails the test when the command fails.
    void runOk(const std::string& text);

    CZtUser_Item material;
};

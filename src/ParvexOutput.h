#pragma once
// The output clip item type "ParvexOutput" (super type "videoStill") and the instance
// of its items ("vdl.ParvexOutputItemInstance", a spawner of the plug-in only). The
// package adds the clip's fixed channels and attaches an instance to every new clip;
// the instance keeps its item and spawns no filter until the output clips are built.

#include "zolt/sdk.h"

class ParvexOutputItemInstance;

class ParvexOutputItemPackage : public CZtImpl_Package {
public:
    ParvexOutputItemPackage();

    // Registers the server "ParvexOutput" (Package, StaticDesc).
    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override;
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override;
    ZtResult pkg_TestInterface(const char* guid) override;
    ZtResult pkg_PostLoad(zolt::Scene* scene) override;

private:
    CZtSpawner<ParvexOutputItemInstance> mSpawner;
};

class ParvexOutputItemInstance : public CZtImpl_PackageInstance, public CZtImpl_VideoClipItem {
public:
    // Registers the spawner (PackageInstance, VideoClipItem).
    static void init_Type();

    ZtResult pins_Initialize(zolt::Item* item, zolt::Item* super) override;
    void pins_Cleanup() override;

private:
    CZtUser_Item mitem;
};

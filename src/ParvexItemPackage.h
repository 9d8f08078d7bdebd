#pragma once
// The item package of the material item type "Parvex" (super type "advancedMaterial"):
// adds the item's five fixed channels, gives every new item its ParvexMaterial through
// the spawner "ParvexMaterial", and serves the type's static tags. The same object is
// the plug-in's scene item listener.

#include "zolt/sdk.h"

class ParvexMaterial;

class ParvexItemPackage : public CZtImpl_Package, public CZtImpl_SceneItemListener {
public:
    ParvexItemPackage();

    // Registers the server "Parvex" (Package, StaticDesc, SceneItemListener).
    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override;
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override;
    ZtResult pkg_TestInterface(const char* guid) override;
    ZtResult pkg_PostLoad(zolt::Scene* scene) override;

private:
    CZtSpawner<ParvexMaterial> mSpawner;
};

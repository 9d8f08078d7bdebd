#pragma once
// The package of the item type "TestThing" (super type "advancedMaterial"): adds
// "testCount" (integer, internal) and "testLabel" (string), attaches a ThingInstance
// through the spawner "test.ThingInstance", and listens to the scene. Every call is
// recorded; channel notifications in the actions "throw" and "throw-other" throw.

#include "zolt/sdk.h"

namespace testmodule {

class ThingInstance;

class ThingPackage : public CZtImpl_Package, public CZtImpl_SceneItemListener {
public:
    ThingPackage();

    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override;
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override;
    ZtResult pkg_TestInterface(const char* guid) override;
    ZtResult pkg_PostLoad(zolt::Scene* scene) override;

    void sil_ItemAdd(zolt::Item* item) override;
    void sil_ItemRemove(zolt::Item* item) override;
    void sil_ChannelValue(const char* action, zolt::Item* item, unsigned index) override;

private:
    CZtSpawner<ThingInstance> mSpawner;
};

} // namespace testmodule

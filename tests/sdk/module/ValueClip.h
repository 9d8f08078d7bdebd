#pragma once
// The package of the clip item type "ValueClip" (super type "videoStill"): adds
// "probeData" (an object channel of the value server "test.ProbeValue") and
// "probeCount" (integer), attaches a ThingInstance, and listens to the scene, recording
// what an added or removed clip of the type carries at that moment:
//   "clip add ID count=N data=HEX", "clip remove ID count=N data=HEX",
//   and "clip post load" for its post-load call.

#include "zolt/sdk.h"

namespace testmodule {

class ThingInstance;

class ValueClip : public CZtImpl_Package, public CZtImpl_SceneItemListener {
public:
    ValueClip();

    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override;
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override;
    ZtResult pkg_PostLoad(zolt::Scene* scene) override;

    void sil_ItemAdd(zolt::Item* item) override;
    void sil_ItemRemove(zolt::Item* item) override;

private:
    void recordProbe(const char* event, zolt::Item* item);

    CZtSpawner<ThingInstance> mSpawner;
};

} // namespace testmodule

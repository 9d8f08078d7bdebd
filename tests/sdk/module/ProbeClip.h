#pragma once
// The clip item type "ProbeClip" (super "videoStill"): its package adds "probeRefresh"
// (integer, internal) and attaches a ProbeClipInstance (spawner
// "test.ProbeClipInstance"). The instance declares "probeRefresh" as the clip's input
// and, each time the host asks, spawns a "test.ProbeFilter" holding a 2 x 2 grey image
// whose value is the refresh value (mod 256), recording "filter ID refresh:N"; it
// records "prepare ID" and "clip cleanup ID" too.

#include "zolt/sdk.h"

namespace testmodule {

class ProbeClipInstance;

class ProbeClipPackage : public CZtImpl_Package {
public:
    ProbeClipPackage() : mSpawner("test.ProbeClipInstance") {}
    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override;
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override;
    ZtResult pkg_TestInterface(const char* guid) override { return mSpawner.TestInterfaceRC(guid); }

private:
    CZtSpawner<ProbeClipInstance> mSpawner;
};

class ProbeClipInstance : public CZtImpl_PackageInstance, public CZtImpl_VideoClipItem {
public:
    static void init_Type();

    ZtResult pins_Initialize(zolt::Item* item, zolt::Item* super) override;
    ZtResult vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache) override;
    ZtResult vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** ppvObj) override;
    void vclip_Cleanup(void* cache) override;

private:
    CZtUser_Item mItem;
    unsigned mRefreshIndex = 0;
};

} // namespace testmodule

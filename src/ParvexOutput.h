#pragma once
// The output clip item type "ParvexOutput" (super type "videoStill") and the instance
// of its items ("vdl.ParvexOutputItemInstance", a spawner of the plug-in only). The
// package adds the clip's fixed channels and attaches an instance to every new clip;
// the instance re-activates its output after a scene load and, whenever the material's
// refresh value reaches the clip, spawns an image filter holding the output's newest
// image.

#include <string>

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
    // Activates the clip's output again in the registry and points "Autoexport.Path" at
    // the output's temporary file of this run.
    ZtResult pins_AfterLoad() override;

    // Declares the clip's "Vdl.Refresh" as its evaluation input.
    ZtResult vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache) override;
    // Takes over the material item's key when it changed, then spawns a filter with the
    // output's newest image (an empty one when there is none yet): 1 when a filter was
    // handed out, 0 when none could be spawned.
    ZtResult vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** ppvObj) override;
    void vclip_Cleanup(void* cache) override;

private:
    // The key this clip's material item has now: the last non-empty "pvxName" among the
    // items the clip links to in "source", written into the clip when it differs.
    std::string followMaterialKey(std::string key);

    CZtUser_Item mitem;
    unsigned mrefreshIndex = 0;
};

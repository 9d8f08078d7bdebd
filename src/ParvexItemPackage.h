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

    // Scene item listener: a duplicated material item gets a key and an entry of its
    // own and shows the stills the original shows; a deleted image-map layer takes its
    // output with it; a deleted still leaves the image inputs that showed it; a deleted
    // material item leaves the registry; channel edits make the item modifier evaluate
    // again, and so do changes of a still's colour space or image, or of an output clip's
    // colour space, when the clip feeds a material item.
    void sil_ItemAdd(zolt::Item* item) override;
    void sil_ItemRemove(zolt::Item* item) override;
    void sil_ChannelValue(const char* action, zolt::Item* item, unsigned index) override;

private:
    CZtSpawner<ParvexMaterial> mSpawner;
};

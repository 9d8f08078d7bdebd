/*
 * Registers the "Parvex" package server together with its item modifier. It adds the fixed
 * channels to each item and hands out a ParvexMaterial instance through the spawner for each
 * attach. Interface tests are passed on to the same spawner.
 */
#include "ParvexItemPackage.h"

#include "ParvexItemModifier.h"
#include "ParvexMaterial.h"
#include "zolt/ZoltFixedChannels.h"

// The closing null pair marks the end of the tag table.
ZtTagInfoDesc ParvexItemPackage::descInfo[] = {
    {"super", "advancedMaterial"},
    {"isMaskItem", "."},
    {"server.username", "Parvex"},
    {"server.logsubsystem", "vdl-pvx"},
    {"shaderContext", "render"},
    {"pkg.graphs", "parvexgraph+t"},
    {"pkg.createCmd", "parvex.create"},
    {nullptr, nullptr},
};

ParvexItemPackage::ParvexItemPackage() : mSpawner("ParvexMaterial") {}

void ParvexItemPackage::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexItemPackage>;
    factory->AddInterface(new CZtIfc_Package<ParvexItemPackage>);
    factory->AddInterface(new CZtIfc_StaticDesc<ParvexItemPackage>);
    factory->AddInterface(new CZtIfc_SceneItemListener<ParvexItemPackage>);
    zt::AddServer("Parvex", factory);
    // The modifier is registered here, so it exists whenever the package server does.
    ParvexItemModifier::initType();
}

ZtResult ParvexItemPackage::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    // Static, so the channel table is built once and shared by every call.
    static const FixedChannel channels[] = {
        {"Vdl.InternalData", "+Vdl.DataSrv", true, "+Vdl.DataSrv"},
        {"Vdl.Refresh", "integer", true},
        {"pvxName", "string", true},
        {"pvxPath", "string", true},
        {"pvxShadingMode", "integer", true},
    };
    addFixedChannels(addChan, channels);
    return ZT_OK;
}

ZtResult ParvexItemPackage::pkg_Attach(zolt::RefObject** ppvObj)
{
    mSpawner.Alloc(ppvObj);
    return ZT_OK;
}

ZtResult ParvexItemPackage::pkg_TestInterface(const char* guid)
{
    return mSpawner.TestInterfaceRC(guid);
}

ZtResult ParvexItemPackage::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    // Does nothing and succeeds. Per-item work after a load is done by
    // ParvexMaterial::pins_AfterLoad.
    return ZT_OK;
}

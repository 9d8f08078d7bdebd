#include "ParvexOutput.h"

ZtTagInfoDesc ParvexOutputItemPackage::descInfo[] = {
    {"super", "videoStill"},
    {"pkg.graphs", "parvexgraph+t"},
    {"pkg.createCmd", "-"},
    {nullptr, nullptr},
};

ParvexOutputItemPackage::ParvexOutputItemPackage() : mSpawner("vdl.ParvexOutputItemInstance") {}

void ParvexOutputItemPackage::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexOutputItemPackage>;
    factory->AddInterface(new CZtIfc_Package<ParvexOutputItemPackage>);
    factory->AddInterface(new CZtIfc_StaticDesc<ParvexOutputItemPackage>);
    zt::AddServer("ParvexOutput", factory);
}

ZtResult ParvexOutputItemPackage::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    struct Fixed {
        const char* name;
        const char* type;
        bool internal;
    };
    static const Fixed channels[] = {
        {"Vdl.Refresh", "integer", true},
        {"pvxName", "string", true},
        {"outputName", "string", true},
        {"Autoexport.Path", "string", false},
    };
    CZtUser_AddChannel adder(addChan);
    for (const Fixed& channel : channels) {
        adder.NewChannel(channel.name, channel.type);
        if (channel.internal)
            adder.SetInternal();
    }
    return ZT_OK;
}

ZtResult ParvexOutputItemPackage::pkg_Attach(zolt::RefObject** ppvObj)
{
    mSpawner.Alloc(ppvObj);
    return ZT_OK;
}

ZtResult ParvexOutputItemPackage::pkg_TestInterface(const char* guid)
{
    return mSpawner.TestInterfaceRC(guid);
}

ZtResult ParvexOutputItemPackage::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    return ZT_OK;
}

void ParvexOutputItemInstance::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexOutputItemInstance>;
    factory->AddInterface(new CZtIfc_PackageInstance<ParvexOutputItemInstance>);
    factory->AddInterface(new CZtIfc_VideoClipItem<ParvexOutputItemInstance>);
    zt::AddSpawner("vdl.ParvexOutputItemInstance", factory);
}

ZtResult ParvexOutputItemInstance::pins_Initialize(zolt::Item* item, zolt::Item* super)
{
    (void)super;
    mitem.set(item);
    return ZT_OK;
}

void ParvexOutputItemInstance::pins_Cleanup()
{
    mitem.clear();
}

#include "ProbeClip.h"

#include "ModuleEvents.h"
#include "ProbeValue.h"
#include "ThingInstance.h"

namespace testmodule {

ZtTagInfoDesc ProbeClip::descInfo[] = {
    {"super", "videoStill"},
    {nullptr, nullptr},
};

ProbeClip::ProbeClip() : mSpawner("test.ThingInstance")
{
}

void ProbeClip::init_Type()
{
    auto* srv = new CZtPolymorph<ProbeClip>;
    srv->AddInterface(new CZtIfc_Package<ProbeClip>);
    srv->AddInterface(new CZtIfc_StaticDesc<ProbeClip>);
    srv->AddInterface(new CZtIfc_SceneItemListener<ProbeClip>);
    zt::AddServer("ProbeClip", srv);
}

ZtResult ProbeClip::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    CZtUser_AddChannel ac(addChan);
    ac.NewChannel("probeData", "+test.ProbeValue");
    ac.SetStorage("+test.ProbeValue");
    ac.SetInternal();
    ac.NewChannel("probeCount", "integer");
    return ZT_OK;
}

ZtResult ProbeClip::pkg_Attach(zolt::RefObject** ppvObj)
{
    return mSpawner.Alloc(ppvObj) ? ZT_OK : ZTRC_FAILED;
}

ZtResult ProbeClip::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    Record("probe post load");
    return ZT_OK;
}

void ProbeClip::recordProbe(const char* event, zolt::Item* item)
{
    CZtUser_Item it(item);
    CZtUser_SceneService service;
    if (it.Type() != service.ItemType("ProbeClip"))
        return;
    CZtUser_ChannelRead read;
    read.from(it);
    Record(std::string("probe ") + event + " " + it.GetIdentity() + " count="
        + std::to_string(read.IValue(it, "probeCount")) + " data=" + ProbeText(item, "probeData"));
}

void ProbeClip::sil_ItemAdd(zolt::Item* item)
{
    recordProbe("add", item);
}

void ProbeClip::sil_ItemRemove(zolt::Item* item)
{
    recordProbe("remove", item);
}

} // namespace testmodule

/*
 * Registers the "ValueClip" package, whose channels pair a "test.ProbeValue" object channel with
 * an integer count, and attaches ThingInstance objects through its own spawner. Scene add and
 * remove notifications both go through recordProbe. It ignores items of any other type and records
 * the clip's count and the probe text of its data channel as they stand at that moment.
 */
#include "ValueClip.h"

#include "ModuleEvents.h"
#include "ProbeValue.h"
#include "ThingInstance.h"

namespace testmodule {

ZtTagInfoDesc ValueClip::descInfo[] = {
    {"super", "videoStill"},
    {nullptr, nullptr},
};

ValueClip::ValueClip() : mSpawner("test.ThingInstance")
{
}

void ValueClip::init_Type()
{
    auto* srv = new CZtPolymorph<ValueClip>;
    srv->AddInterface(new CZtIfc_Package<ValueClip>);
    srv->AddInterface(new CZtIfc_StaticDesc<ValueClip>);
    srv->AddInterface(new CZtIfc_SceneItemListener<ValueClip>);
    zt::AddServer("ValueClip", srv);
}

ZtResult ValueClip::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    CZtUser_AddChannel ac(addChan);
    ac.NewChannel("probeData", "+test.ProbeValue");
    // The storage names the same value server, and SetInternal then marks "probeData" before
    // "probeCount" is added.
    ac.SetStorage("+test.ProbeValue");
    ac.SetInternal();
    ac.NewChannel("probeCount", "integer");
    return ZT_OK;
}

ZtResult ValueClip::pkg_Attach(zolt::RefObject** ppvObj)
{
    return mSpawner.Alloc(ppvObj) ? ZT_OK : ZTRC_FAILED;
}

ZtResult ValueClip::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    Record("clip post load");
    return ZT_OK;
}

void ValueClip::recordProbe(const char* event, zolt::Item* item)
{
    CZtUser_Item it(item);
    CZtUser_SceneService service;
    // Notifications can name items of other types; only ValueClip items are recorded.
    if (it.Type() != service.ItemType("ValueClip"))
        return;
    CZtUser_ChannelRead read;
    read.from(it);
    Record(std::string("clip ") + event + " " + it.GetIdentity() + " count="
        + std::to_string(read.IValue(it, "probeCount")) + " data=" + ProbeText(item, "probeData"));
}

void ValueClip::sil_ItemAdd(zolt::Item* item)
{
    recordProbe("add", item);
}

void ValueClip::sil_ItemRemove(zolt::Item* item)
{
    recordProbe("remove", item);
}

} // namespace testmodule

/*
 * Registers "TestThing" with package, static-description and scene-listener interfaces. Each
 * ThingPackage owns a spawner for "test.ThingInstance" and hands the host a newly allocated
 * instance on each attach. Channel setup, attach, post-load and item add and remove are all
 * recorded with Record, so tests get a trace of the host's calls in order. Channel-value
 * notifications record the action, item and channel name, except that the actions "throw" and
 * "throw-other" throw, one a numeric code and one a std::logic_error.
 */
#include "ThingPackage.h"

#include <stdexcept>

#include "ModuleEvents.h"
#include "ThingInstance.h"

namespace testmodule {

ZtTagInfoDesc ThingPackage::descInfo[] = {
    {"super", "advancedMaterial"},
    {"server.username", "Test Thing"},
    {"pkg.createCmd", "test.create"},
    {nullptr, nullptr},
};

ThingPackage::ThingPackage() : mSpawner("test.ThingInstance")
{
    Record("package made");
}

void ThingPackage::init_Type()
{
    auto* srv = new CZtPolymorph<ThingPackage>;
    srv->AddInterface(new CZtIfc_Package<ThingPackage>);
    srv->AddInterface(new CZtIfc_StaticDesc<ThingPackage>);
    srv->AddInterface(new CZtIfc_SceneItemListener<ThingPackage>);
    zt::AddServer("TestThing", srv);
}

ZtResult ThingPackage::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    Record("setup channels");
    CZtUser_AddChannel ac(addChan);
    ac.NewChannel("testCount", "integer");
    // SetInternal follows NewChannel("testCount") and so marks that channel, not "testLabel".
    ac.SetInternal();
    ac.NewChannel("testLabel", "string");
    return ZT_OK;
}

ZtResult ThingPackage::pkg_Attach(zolt::RefObject** ppvObj)
{
    Record("attach");
    return mSpawner.Alloc(ppvObj) ? ZT_OK : ZTRC_FAILED;
}

ZtResult ThingPackage::pkg_TestInterface(const char* guid)
{
    return mSpawner.TestInterfaceRC(guid);
}

ZtResult ThingPackage::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    Record("post load");
    return ZT_OK;
}

void ThingPackage::sil_ItemAdd(zolt::Item* item)
{
    Record("add " + CZtUser_Item(item).GetIdentity());
}

void ThingPackage::sil_ItemRemove(zolt::Item* item)
{
    Record("remove " + CZtUser_Item(item).GetIdentity());
}

void ThingPackage::sil_ChannelValue(const char* action, zolt::Item* item, unsigned index)
{
    std::string act = action;
    if (act == "throw")
        throw 0x80000042u;
    if (act == "throw-other")
        throw std::logic_error("not a result code");
    const zolt::Channel* channel = item->channel(static_cast<int>(index));
    // An index with no channel records "?" in place of a name, as in "channel <action> <identity>
    // ?".
    Record("channel " + act + " " + CZtUser_Item(item).GetIdentity() + " "
        + (channel ? channel->def().name : std::string("?")));
}

} // namespace testmodule

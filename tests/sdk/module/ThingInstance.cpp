/*
 * Registers one polymorph as both server and spawner of "test.ThingInstance", with
 * package-instance, value-hint and static-description interfaces. The host binds the item through
 * pins_Initialize, and every later lifecycle call (after-load, doomed, cleanup) records that
 * item's identity through Record. The form list is rebuilt from the current identity on every
 * count or index request, so both calls see the same two lines.
 */
#include "ThingInstance.h"

#include "ModuleEvents.h"

namespace testmodule {

ZtTagInfoDesc ThingInstance::descInfo[] = {
    {"server.username", "Test Thing"},
    {nullptr, nullptr},
};

void ThingInstance::init_Type()
{
    auto* srv = new CZtPolymorph<ThingInstance>;
    srv->AddInterface(new CZtIfc_PackageInstance<ThingInstance>);
    srv->AddInterface(new CZtIfc_UIValueHints<ThingInstance>);
    srv->AddInterface(new CZtIfc_StaticDesc<ThingInstance>);
    zt::AddServer("test.ThingInstance", srv);
    zt::AddSpawner("test.ThingInstance", srv);
}

ZtResult ThingInstance::pins_Initialize(zolt::Item* item, zolt::Item* super)
{
    (void)super;
    mItem.set(item);
    Record("initialize " + mItem.GetIdentity());
    return ZT_OK;
}

void ThingInstance::pins_Cleanup()
{
    Record("cleanup " + mItem.GetIdentity());
    mItem.clear();
}

ZtResult ThingInstance::pins_AfterLoad()
{
    Record("after load " + mItem.GetIdentity());
    std::string label;
    CZtUser_ChannelRead read;
    // Only a readable "testLabel" equal to "fail-load" throws; an unreadable channel or any other
    // label lets the load succeed.
    if (read.from(mItem) && read.GetString(mItem, "testLabel", label) && label == "fail-load")
        throw 0x80000055u;
    return ZT_OK;
}

void ThingInstance::pins_Doomed()
{
    Record("doomed " + mItem.GetIdentity());
}

void ThingInstance::buildForm()
{
    std::string id = zt::Quote(mItem.GetIdentity());
    mForm = {"test.echo " + id + " Count:?", "test.echo " + id + " Label:{Go}"};
}

ZtResult ThingInstance::uiv_FormCommandListCount(int* count)
{
    buildForm();
    *count = static_cast<int>(mForm.size());
    return ZT_OK;
}

ZtResult ThingInstance::uiv_FormCommandListByIndex(int index, const char** command)
{
    buildForm();
    // An index outside 0 to size-1 returns ZTRC_NOTFOUND and leaves *command as it was; with the
    // two lines, index 2 is not found.
    if (index < 0 || index >= static_cast<int>(mForm.size()))
        return ZTRC_NOTFOUND;
    *command = mForm[static_cast<size_t>(index)].c_str();
    return ZT_OK;
}

} // namespace testmodule

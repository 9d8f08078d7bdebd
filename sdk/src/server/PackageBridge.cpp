/*
 * Drives a plug-in Package server for one host item type through the shared slot. setupChannels
 * lets the server add channels to the type. newInstance has the server attach an instance for a
 * new item and initialises it, and instanceDropped dooms and then cleans up that instance.
 * postLoad and afterLoad pass load notices to the package and to the item's instance.
 */
#include "PackageBridge.h"

#include "zolt/core/Item.h"
#include "zolt/server/Package.h"
#include "zolt/server/PackageInstance.h"

namespace zt {
namespace Details {

namespace {

IZtPackageInstance* instanceInterface(zolt::RefObject* instance)
{
    // Instances that are not ServerObjects, or that lack IZtPackageInstance, receive no instance
    // calls.
    auto* so = dynamic_cast<ServerObject*>(instance);
    return so ? so->Query<IZtPackageInstance>() : nullptr;
}

} // namespace

void PackageBridge::setupChannels(zolt::ItemType& type)
{
    IZtPackage* pkg = slot_->query<IZtPackage>();
    if (!pkg)
        return;
    zolt::Ref<zolt::ChannelAdder> adder = zolt::makeRef<zolt::ChannelAdder>(type);
    pkg->SetupChannels(adder.get());
}

zolt::Ref<zolt::RefObject> PackageBridge::newInstance(zolt::Item& item)
{
    IZtPackage* pkg = slot_->query<IZtPackage>();
    if (!pkg)
        return {};
    zolt::RefObject* raw = nullptr;
    if (ZtFailed(pkg->Attach(&raw)) || !raw)
        return {};
    zolt::Ref<zolt::RefObject> instance(raw);
    raw->release(); // the reference Attach handed over is now held by instance
    if (IZtPackageInstance* pins = instanceInterface(instance.get()))
        pins->Initialize(&item, nullptr);
    return instance;
}

void PackageBridge::instanceDropped(zolt::Item& item, const zolt::Ref<zolt::RefObject>& instance)
{
    (void)item;
    if (IZtPackageInstance* pins = instanceInterface(instance.get())) {
        // Doomed always comes before Cleanup.
        pins->Doomed();
        pins->Cleanup();
    }
}

ZtResult PackageBridge::postLoad(zolt::Scene& scene)
{
    IZtPackage* pkg = slot_->query<IZtPackage>();
    // A package without the interface treats postLoad as a success.
    return pkg ? pkg->PostLoad(&scene) : ZT_OK;
}

ZtResult PackageBridge::afterLoad(zolt::Item& item)
{
    IZtPackageInstance* pins = instanceInterface(item.instance().get());
    // An item without an instance, or whose instance offers no IZtPackageInstance, counts as
    // loaded.
    return pins ? pins->AfterLoad() : ZT_OK;
}

} // namespace Details
} // namespace zt

/*
 * Registers "ProbeClip", an item package defined from videoStill that adds one internal integer
 * channel, probeRefresh, and a spawner for its per-item instances. Attach gets each new instance
 * from the package's spawner. The instance keeps its item in pins_Initialize and asks the
 * evaluation to read probeRefresh in vclip_PrepFilter. In vclip_AllocFilter it reads that value
 * and builds a ProbeFilter holding a 2x2 one-channel image filled with it. Each evaluation step
 * records a line naming the item.
 */
#include "ProbeClip.h"

#include "ModuleEvents.h"
#include "ProbeFilter.h"

namespace testmodule {

ZtTagInfoDesc ProbeClipPackage::descInfo[] = {
    {"super", "videoStill"},
    {nullptr, nullptr},
};

void ProbeClipPackage::init_Type()
{
    auto* srv = new CZtPolymorph<ProbeClipPackage>;
    srv->AddInterface(new CZtIfc_Package<ProbeClipPackage>);
    srv->AddInterface(new CZtIfc_StaticDesc<ProbeClipPackage>);
    zt::AddServer("ProbeClip", srv);
}

ZtResult ProbeClipPackage::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    CZtUser_AddChannel ac(addChan);
    ac.NewChannel("probeRefresh", "integer");
    ac.SetInternal();
    return ZT_OK;
}

ZtResult ProbeClipPackage::pkg_Attach(zolt::RefObject** ppvObj)
{
    return mSpawner.Alloc(ppvObj) ? ZT_OK : ZTRC_FAILED;
}

void ProbeClipInstance::init_Type()
{
    auto* srv = new CZtPolymorph<ProbeClipInstance>;
    srv->AddInterface(new CZtIfc_PackageInstance<ProbeClipInstance>);
    srv->AddInterface(new CZtIfc_VideoClipItem<ProbeClipInstance>);
    zt::AddSpawner("test.ProbeClipInstance", srv);
}

ZtResult ProbeClipInstance::pins_Initialize(zolt::Item* item, zolt::Item* super)
{
    (void)super;
    mItem.set(item);
    return ZT_OK;
}

ZtResult ProbeClipInstance::vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache)
{
    (void)cache;
    Record("prepare " + mItem.GetIdentity());
    CZtUser_Evaluation ev(evaluation);
    // vclip_AllocFilter reads the channel through the index kept here, so vclip_PrepFilter must
    // run first.
    mRefreshIndex = ev.AddChan(mItem, "probeRefresh", ZT_EVAL_READ);
    return ZT_OK;
}

ZtResult ProbeClipInstance::vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** ppvObj)
{
    (void)cache;
    CZtUser_Attributes attr(attributes);
    const int refresh = attr.Int(mRefreshIndex, 0);
    Record("filter " + mItem.GetIdentity() + " refresh:" + std::to_string(refresh));
    CZtSpawner<ProbeFilter> spawner("test.ProbeFilter");
    ProbeFilter* filter = spawner.Alloc(ppvObj);
    // The call returns 0 with no filter when the spawner fails; if only image creation fails, it
    // still returns 1 with a filter that has no image.
    if (!filter)
        return 0;
    CZtUser_Image image;
    if (ZtSucceeded(CZtUser_ImageService().New(image, 2, 2, 1, 0))) {
        CZtUser_ImageWrite write(image);
        // Only the low byte of refresh is used: 300 gives a grey of 44.
        const unsigned char grey = static_cast<unsigned char>(refresh & 0xFF);
        for (unsigned y = 0; y < 2; ++y) {
            for (unsigned x = 0; x < 2; ++x)
                write.SetPixel(x, y, 1, &grey);
        }
        filter->setImage(image);
    }
    return 1;
}

void ProbeClipInstance::vclip_Cleanup(void* cache)
{
    (void)cache;
    Record("clip cleanup " + mItem.GetIdentity());
}

} // namespace testmodule

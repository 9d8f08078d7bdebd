/*
 * Registers the output clip package and, separately, the spawner of its instances. After a load,
 * an instance reads its key and output identifier, re-activates the output and relinks its
 * image-map layer. During evaluation, vclip_PrepFilter must run before vclip_AllocFilter, because
 * it sets mrefreshIndex, which otherwise stays 0. vclip_AllocFilter follows the material's current
 * key and fills a freshly spawned filter with the registry's image.
 */
#include "ParvexOutput.h"

#include <cassert>

#include "ParvexImageFilter.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltFixedChannels.h"

ZtTagInfoDesc ParvexOutputItemPackage::descInfo[] = {
    {"super", "videoStill"},
    {"pkg.graphs", "parvexgraph+t"},
    {"pkg.createCmd", "-"},
    {nullptr, nullptr},
};

namespace {

// The clip's registry key ("pvxName") and output identifier ("outputName").
void readClipOutput(const CZtUser_Item& clip, std::string& key, std::string& identifier)
{
    // When the read fails, key and identifier keep the values the caller passed in; every caller
    // here passes empty strings.
    CZtUser_ChannelRead read;
    if (read.from(clip)) {
        read.GetString(clip, "pvxName", key);
        read.GetString(clip, "outputName", identifier);
    }
}

// The identity of the image-map layer that shows the clip (linked to it in "source");
// empty when none does.
std::string clipLayer(const CZtUser_Item& clip)
{
    CZtUser_ItemGraph source;
    const int imageMap = CZtUser_SceneService().ItemType("imageMap");
    // A scene without an "imageMap" item type, or a clip without a "source" graph, has no layer.
    if (imageMap < 0 || !source.from(clip, "source"))
        return std::string();
    for (unsigned i = 0; i < source.Reverse(clip); ++i) {
        CZtUser_Item linked;
        // The first linked item that is an image map gives the result.
        if (source.Reverse(clip, i, linked) && linked.IsA(imageMap))
            return linked.GetIdentity();
    }
    return std::string();
}

} // namespace

// This spawner name must match the one ParvexOutputItemInstance::init_Type registers.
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
    static const FixedChannel channels[] = {
        {"Vdl.Refresh", "integer", true},
        {"pvxName", "string", true},
        {"outputName", "string", true},
        {"Autoexport.Path", "string", false},
    };
    addFixedChannels(addChan, channels);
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
    assert(this->mitem.test());
    return ZT_OK;
}

void ParvexOutputItemInstance::pins_Cleanup()
{
    mitem.clear();
}

ZtResult ParvexOutputItemInstance::pins_AfterLoad()
{
    std::string key;
    std::string identifier;
    readClipOutput(mitem, key, identifier);
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    registry->activateOutput(key, identifier);
    const unsigned graphIndex = registry->getGraphIndexFromName(key);
    Parvora::OutputInstance* output = registry->getOutputFromName(key, graphIndex, identifier);
    const ParvexOutputUserData* data = ParvexOutputUserData::get(output);
    // A clip whose output is missing or carries no user data is left as it is. The load still
    // succeeds.
    if (!output || !data)
        return ZT_OK;
    // The registry learns the output's layer again, so deleting that layer switches the
    // output off as it did before the scene was saved.
    const std::string layer = clipLayer(mitem);
    if (!layer.empty())
        registry->SetMapName(key, getButtonIndex(key, graphIndex, identifier), layer);
    CZtUser_ChannelWrite write;
    if (write.from(mitem, 0.0))
        write.Set(mitem, "Autoexport.Path", data->mTempPath);
    return ZT_OK;
}

ZtResult ParvexOutputItemInstance::vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache)
{
    (void)cache;
    CZtUser_Evaluation eval(evaluation);
    // The index is kept for vclip_AllocFilter, which calls Int on the same slot.
    mrefreshIndex = eval.AddChan(mitem, "Vdl.Refresh", ZT_EVAL_READ);
    return ZT_OK;
}

std::string ParvexOutputItemInstance::followMaterialKey(std::string key)
{
    CZtUser_ItemGraph source;
    if (!source.from(mitem, "source"))
        return key;
    // Every non-empty linked key that differs from the current one overwrites it. For example, a
    // clip holding "a" that links to items holding "b" and then "c" writes "b", then "c", and
    // returns "c".
    for (unsigned i = 0; i < source.Forward(mitem); ++i) {
        CZtUser_Item linked;
        if (!source.Forward(mitem, i, linked))
            continue;
        std::string linkedKey;
        CZtUser_ChannelRead read;
        if (!read.from(linked) || !read.GetString(linked, "pvxName", linkedKey))
            continue;
        if (linkedKey.empty() || linkedKey == key)
            continue;
        CZtUser_ChannelWrite write;
        if (write.from(mitem, 0.0))
            write.Set(mitem, "pvxName", linkedKey);
        key = linkedKey;
    }
    return key;
}

ZtResult ParvexOutputItemInstance::vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache,
    zolt::RefObject** ppvObj)
{
    (void)cache;
    std::string key;
    std::string identifier;
    readClipOutput(mitem, key, identifier);
    CZtUser_Attributes evaluated(attributes);
    evaluated.Int(mrefreshIndex, 0);
    // The key is updated before the image lookup, so a material item whose key has changed still
    // feeds this clip.
    key = followMaterialKey(key);

    CZtSpawner<ParvexImageFilter> spawner("vdl.ParvexImageFilter");
    ParvexImageFilter* filter = spawner.Alloc(ppvObj);
    if (!filter)
        return 0;
    CZtUser_Image image;
    ParvexRegistry::getInstance()->grabImageFromFramework(image, key, identifier);
    filter->setImage(image);
    return 1;
}

// Nothing to release, because vclip_PrepFilter never fills the cache.
void ParvexOutputItemInstance::vclip_Cleanup(void* cache)
{
    (void)cache;
}

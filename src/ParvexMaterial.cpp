#include "ParvexMaterial.h"

#include "ParvexHelpers.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltFormBuilders.h"
#include "zolt/ZoltOutputSync.h"
#include "zolt/ZoltSceneHelpers.h"
#include "zolt/ZoltSceneRecovery.h"

ZtTagInfoDesc ParvexMaterial::descInfo[] = {
    {"isMaskItem", "."},
    {"server.username", "Parvex"},
    {"server.logsubsystem", "vdl-pvx"},
    {nullptr, nullptr},
};

void ParvexMaterial::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexMaterial>;
    factory->AddInterface(new CZtIfc_PackageInstance<ParvexMaterial>);
    factory->AddInterface(new CZtIfc_UIValueHints<ParvexMaterial>);
    factory->AddInterface(new CZtIfc_StaticDesc<ParvexMaterial>);
    zt::AddServer("ParvexMaterial", factory);
    zt::AddSpawner("ParvexMaterial", factory);
}

ZtResult ParvexMaterial::pins_Initialize(zolt::Item* item, zolt::Item* super)
{
    (void)super;
    mItem.set(item);
    mParvexName.clear();
    return ZT_OK;
}

void ParvexMaterial::pins_Cleanup()
{
    // No entry is ever registered under an empty key; an item that never had one must
    // not make the registry (and choose the engine) while the host tears items down.
    if (!mParvexName.empty())
        ParvexRegistry::getInstance()->removeParvex(mParvexName);
    mItem.clear();
}

ZtResult ParvexMaterial::pins_AfterLoad()
{
    if (!mItem.test())
        return ZTRC_FAILED;

    std::string path;
    std::string key;
    CZtUser_ChannelRead read;
    if (read.from(mItem)) {
        read.GetString(mItem, "pvxPath", path);
        read.GetString(mItem, "pvxName", key);
    }
    mParvexName = key;

    if (path.empty()) {
        // No archive of this release: an item of the older release is converted (and is
        // then registered under its new key); an item that never held an archive has
        // nothing to register.
        if (!hasLegacyRecord(mItem))
            return ZT_OK;
        if (upgradeFrom701(mItem, key, path) != ZT_OK)
            return ZTRC_FAILED;
    } else {
        const unsigned result = prepareParvex(mItem, key, path);
        if (result != ZT_OK)
            return result;
    }

    CZtUser_ChannelRead again;
    if (again.from(mItem))
        again.GetString(mItem, "pvxName", key);
    mParvexName = key;

    // The entry starts on graph 0; a scene saved while the item showed another graph
    // comes back on that one, so its output clips find their outputs.
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const unsigned shown = storedGraphIndex(mItem);
    if (shown < registry->getAllInstancesFromName(key).size())
        registry->setGraphIndexFromName(key, shown);
    // Clips of outputs that the archive lost since the scene was saved are switched off
    // before they load: they would show no image.
    switchOffVanishedOutputs(mItem);
    if (Parvora::GraphInstance* graph = registry->getParvexFromName(key)) {
        for (const auto& input : graph->getInputs()) {
            registry->createTweakLink(mItem, key, input->mDesc.mIdentifier.c_str());
            registry->applyTweaks(mItem, key);
        }
    }
    mFormCommands = setupUI(mItem.GetIdentity());

    CZtUser_ChannelWrite write;
    if (write.from(mItem, 0.0))
        write.Set(mItem, "Vdl.Refresh", randInt());
    return ZT_OK;
}

void ParvexMaterial::pins_Doomed()
{
}

unsigned ParvexMaterial::uiv_Flags()
{
    return 0x20u;
}

unsigned ParvexMaterial::uiv_PopCount()
{
    return 0;
}

const char* ParvexMaterial::uiv_PopUserName(unsigned index)
{
    (void)index;
    return nullptr;
}

const char* ParvexMaterial::uiv_PopInternalName(unsigned index)
{
    (void)index;
    return nullptr;
}

ZtResult ParvexMaterial::uiv_PopToolTip(unsigned index, const char** tip)
{
    (void)index;
    if (tip)
        *tip = "**OOB**";
    return ZT_OK;
}

ZtResult ParvexMaterial::uiv_PopIconSize(int* w, int* h)
{
    (void)w;
    (void)h;
    return ZT_OK;
}

ZtResult ParvexMaterial::uiv_FormCommandListCount(int* count)
{
    mFormCommands = setupUI(mItem.GetIdentity());
    if (count)
        *count = static_cast<int>(mFormCommands.size());
    return ZT_OK;
}

ZtResult ParvexMaterial::uiv_FormCommandListByIndex(int index, const char** command)
{
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", mParvexName);
    mFormCommands = setupUI(mItem.GetIdentity());
    if (index < 0 || static_cast<size_t>(index) >= mFormCommands.size() || !command)
        return ZTRC_NOTFOUND;
    *command = mFormCommands[static_cast<size_t>(index)].c_str();
    return ZT_OK;
}

std::vector<std::string> ParvexMaterial::setupUI(std::string identity)
{
    std::vector<std::string> lines;
    lines.push_back(formatter("parvex.load {%s} {}", identity.c_str()));

    CZtUser_Item parent;
    mItem.GetParent(parent);
    SetShadingModeWidget(mItem, parent, identity);
    lines.push_back(formatter("parvex.shadingmode {%s} ?", identity.c_str()));

    std::string key;
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", key);
    if (key.empty())
        return lines;

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const std::string previous = registry->getIdentity();
    const std::string current = mItem.GetIdentity();
    if (Parvora::GraphInstance* graph = registry->getParvexFromName(key)) {
        generalUI(lines, graph, identity);
        outputsUI(lines, graph, identity);
        tweaksUI(lines, graph, identity);
    }
    // Another item than last time: another identity, or the same identity with another
    // key (an item of another scene open beside it).
    if (previous != current || registry->getParvexName() != key) {
        unsigned int index = registry->getGraphIndexFromName(key);
        registry->storeIdentity(current);
        registry->storeParvexName(key);
        setGraph(current, index);
    }
    return lines;
}

#include "ParvexCmdSelectGraph.h"

#include "CommandPattern.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltOutputSync.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

using OutputLayers = std::vector<std::pair<std::string, std::string>>;

// The image-map layers that the graph's outputs recorded on the item ("outmap_") and that
// are still in the scene.
OutputLayers recordedLayers(const CZtUser_Item& item, const Parvora::GraphInstance& graph)
{
    OutputLayers layers;
    CZtUser_Scene scene;
    CZtUser_ChannelRead read;
    const int imageMap = CZtUser_SceneService().ItemType("imageMap");
    if (!item.GetContext(scene) || !read.from(item) || imageMap < 0)
        return layers;
    for (const auto& output : graph.getOutputs()) {
        const std::string channel = "outmap_" + std::string(output->mDesc.mIdentifier.c_str());
        std::string identity;
        CZtUser_Item layer;
        if (read.GetString(item, channel, identity) && scene.GetItem(identity, layer) && layer.IsA(imageMap)
            && layer.GetIdentity() == identity)
            layers.emplace_back(channel, identity);
    }
    return layers;
}

void writeRecordedLayers(const CZtUser_Item& item, const OutputLayers& layers)
{
    CZtUser_ChannelWrite write;
    if (!write.from(item, 0.0))
        return;
    for (const auto& [channel, identity] : layers)
        write.Set(item, channel.c_str(), identity);
}

} // namespace

ParvexCmdSelectGraph::ParvexCmdSelectGraph()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("graph", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdSelectGraph::init_Type()
{
    registerParvexCommand<ParvexCmdSelectGraph>("parvex.selectgraph");
}

bool ParvexCmdSelectGraph::parse()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    // An item without the channel keeps its identity as the key.
    std::string key;
    CZtUser_ChannelRead read;
    if (read.from(mItem) && read.GetString(mItem, "pvxName", key))
        mParvexName = key;
    mGraphIndex = ParvexRegistry::getInstance()->getGraphIndexFromName(mParvexName);
    return true;
}

void ParvexCmdSelectGraph::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse()) {
        refuseArguments(basic_Message());
        return;
    }
    const int graph = dyna_Int(1, 0);
    std::string path;
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxPath", path);
    const std::string key = readParvexName(mItem);
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    // An item without an archive has no graph to switch to.
    if (key.empty() || !registry->getParvexFromName(key)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    // An index that names no graph of the archive changes nothing.
    if (graph < 0 || static_cast<std::size_t>(graph) >= registry->getAllInstancesFromName(key).size()) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    const unsigned int index = static_cast<unsigned int>(graph);

    removeAllSceneOutputs(mItem);
    registry->setGraphIndexFromName(key, index);
    // Set up first: the set-up clears "outmap_", and the activations that follow record
    // their layers there. The layers recorded before are written back in between, so
    // that an output takes its own layer again, also when the registry has not seen it
    // yet (an item whose scene was just loaded).
    const OutputLayers layers = recordedLayers(mItem, *registry->getAllInstancesFromName(key)[index]);
    setupParvexItem(mItem, key, path);
    writeRecordedLayers(mItem, layers);
    setOutputs(mItem.GetIdentity(), key, index, "true", true);
    refreshParvexItem(mItem);
    reselectCurrentItem();
}

ZtResult ParvexCmdSelectGraph::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parse())
        return ParvexArgumentsRefused;
    return answerQueryInt(vaQuery, static_cast<int>(mGraphIndex));
}

unsigned ParvexCmdSelectGraph::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdSelectGraph::basic_ButtonName(std::string& name)
{
    name = "Select Graph";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdSelectGraph::atrui_UIValue(unsigned index)
{
    if (index != 1 || !parse())
        return nullptr;
    return new GraphPopup(mParvexName);
}

void ParvexCmdSelectGraph::GraphPopup::UpdateLists()
{
    for (const auto& graph : ParvexRegistry::getInstance()->getAllInstancesFromName(mParvexName))
        mUserNames.emplace_back(graph->mDesc->mLabel.c_str(), graph->mDesc->mLabel.size());
}

#include "ParvexCmdSelectGraph.h"

#include "CommandPattern.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltOutputSync.h"
#include "zolt/ZoltSceneHelpers.h"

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
    // Set up first, keeping the layers the outputs recorded, so that the activations that
    // follow take their own layers again, also when the registry has not seen them yet
    // (an item whose scene was just loaded, or whose archive was reloaded).
    setupKeepingOutputLayers(mItem, key, path);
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

#include "ParvexCmdSelectGraph.h"

#include "CommandPattern.h"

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
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    mParvexName = readParvexName(mItem);
    return true;
}

void ParvexCmdSelectGraph::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdSelectGraph::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parse())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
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

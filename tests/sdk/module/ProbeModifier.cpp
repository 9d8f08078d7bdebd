/*
 * Builds one element per item for the modifier: the constructor declares channels on the
 * evaluation and keeps their indices, and Eval reads and writes through those indices. Alloc
 * records the item before building the element, so an item whose AddChan throws still leaves an
 * "alloc" line. The invalidate command takes its one string argument and passes it to the current
 * scene.
 */
#include "ProbeModifier.h"

#include <sstream>

#include "ModuleEvents.h"

namespace testmodule {

ProbeElement::ProbeElement(CZtUser_Evaluation& evaluation, const CZtUser_Item& item) : mItem(item)
{
    mCountIndex = evaluation.AddChan(mItem, "probeCount", ZT_EVAL_WRITE);
    mTimeIndex = evaluation.AddTime();
    // This read declaration of probeCount keeps no index; Eval reads the old count through the
    // write index.
    evaluation.AddChan(mItem, "probeCount", ZT_EVAL_READ);
    mInputIndex = evaluation.AddChan(mItem, "probeInput", ZT_EVAL_READ);
}

void ProbeElement::Eval(CZtUser_Evaluation& evaluation, CZtUser_Attributes& attributes)
{
    (void)evaluation;
    double time = 0.0;
    // If GetFlt fails the time stays 0.0; a missing input reads as -1 and a missing count as 0, so
    // a count of 4 is written back as 5.
    attributes.GetFlt(mTimeIndex, &time);
    std::ostringstream line;
    line << "eval " << mItem.GetIdentity() << " time:" << time << " input:" << attributes.Int(mInputIndex, -1);
    Record(line.str());
    attributes.SetInt(mCountIndex, attributes.Int(mCountIndex, 0) + 1);
    CZtUser_ChannelWrite write;
    if (write.from(mItem))
        write.Set(mItem, "probeLabel", "evaluated");
    CZtUser_Scene scene;
    if (scene.from(mItem))
        scene.EvalModInvalidate("test.ProbeModifier");
}

void ProbeModifier::init_Type()
{
    CZtExport_ItemModifierServer<ProbeModifier> exported("test.ProbeModifier");
}

CZtItemModifierElement* ProbeModifier::Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item)
{
    CZtUser_Item wrapped(item);
    Record("alloc " + wrapped.GetIdentity());
    return new ProbeElement(evaluation, wrapped);
}

InvalidateCommand::InvalidateCommand()
{
    // Declared as argument 0, which cmd_Execute reads with dyna_String.
    dyna_Add("modifier", "string");
}

void InvalidateCommand::init_Type()
{
    auto* srv = new CZtPolymorph<InvalidateCommand>;
    srv->AddInterface(new CZtIfc_Command<InvalidateCommand>);
    srv->AddInterface(new CZtIfc_Attributes<InvalidateCommand>);
    zt::AddServer("test.invalidate", srv);
}

void InvalidateCommand::cmd_Execute(unsigned flags)
{
    (void)flags;
    CZtUser_Scene scene;
    // Without a current scene the command fails with ZTRC_NOSCENE; a name the scene refuses has
    // its code thrown as the command's result, and nothing is logged.
    if (!CZtSceneSelection().Get(scene))
        throw ZTRC_NOSCENE;
    std::string name;
    dyna_String(0, name);
    ZtResult rc = scene.EvalModInvalidate(name.c_str());
    if (ZtFailed(rc))
        throw rc;
    CZtLogMessage("vdl-pvx").Message(1u, "probe", "invalidated", name.c_str());
}

} // namespace testmodule

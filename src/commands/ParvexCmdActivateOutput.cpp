/*
 * Toggles one output of a material item on or off. Its state lives in the item's integer channel
 * "output_<name>", where a positive value means on. Turning on creates a "ParvexOutput" clip item,
 * enables the output in the registry and sets up the clip. Turning off writes the negated state
 * and removes the clip. After either, the registry receives the toggle value and the item is
 * refreshed.
 */
#include "ParvexCmdActivateOutput.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexHelpers.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltSceneHelpers.h"

ParvexCmdActivateOutput::ParvexCmdActivateOutput()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("OutputName", "string");
    dyna_Add("Activated", "boolean");
    // Argument 2 is the query argument, so querying the command answers whether the output is on.
    basic_SetFlags(2, ParvexArgFlagsQuery);
}

void ParvexCmdActivateOutput::init_Type()
{
    registerParvexCommand<ParvexCmdActivateOutput>("parvex.activate");
}

bool ParvexCmdActivateOutput::parseArgs()
{
    // Cleared first, so a parse that fails early leaves no output name from an earlier run.
    mOutputName.clear();
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    if (mParvexName.empty())
        return false;
    dyna_String(1, mOutputName, "");
    // An empty name would match every clip item of the material.
    return !mOutputName.empty();
}

int ParvexCmdActivateOutput::readState()
{
    CZtUser_ChannelRead read;
    read.from(mItem);
    return read.IValue(mItem, formatter("output_%s", mOutputName.c_str()));
}

int ParvexCmdActivateOutput::turnOn(CZtUser_Scene& scene)
{
    CZtUser_Item clip;
    if (!scene.NewItem("ParvexOutput", clip)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return 0;
    }
    // An output the registry does not know gets no clip item: the new one goes again.
    if (ParvexRegistry::getInstance()->activateOutput(mParvexName, mOutputName) != 0) {
        scene.RemItem(clip);
        basic_Message().SetCode(ZTRC_FAILED);
        return 0;
    }
    // setupOutputItem reports failure by throwing an unsigned result code. The half-made clip is
    // removed before that code goes on the message.
    try {
        setupOutputItem(clip, mItem, mOutputName, mParvexName);
    } catch (unsigned code) {
        scene.RemItem(clip);
        basic_Message().SetCode(code);
        return 0;
    }
    return 1;
}

int ParvexCmdActivateOutput::turnOff(CZtUser_Scene& scene, int state)
{
    CZtUser_Item clip;
    const bool found = findOutputClip(scene, mItem, mOutputName, clip);
    CZtUser_ChannelWrite write;
    write.from(mItem, 0.0);
    // Negating keeps the magnitude while marking the output off: a state of 2 is written as -2.
    write.Set(mItem, formatter("output_%s", mOutputName.c_str()).c_str(), -state);
    if (found)
        scene.RemItem(clip);
    // -1 is the toggle value for off. turnOff never answers 0, even when no clip item was found.
    return -1;
}

void ParvexCmdActivateOutput::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }
    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;
    // Outputs belong to the registered material: without it there is nothing to switch.
    if (!ParvexRegistry::getInstance()->getParvexFromName(mParvexName)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    const int state = readState();
    const bool on = state > 0;
    // "Activated" given: an output already in that state stays as it is.
    if (dyna_IsSet(2) && dyna_Bool(2) == on)
        return;

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const int toggle = on ? turnOff(scene, state) : turnOn(scene);
    // A toggle of 0 means turnOn failed and its code is already on the message; the registry and
    // the item are left untouched.
    if (toggle == 0)
        return;
    registry->setOutputToggleState(mParvexName, registry->getGraphIndexFromName(mParvexName), mOutputName, toggle);
    refreshParvexItem(mItem);
}

ZtResult ParvexCmdActivateOutput::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parseArgs())
        return ParvexArgumentsRefused;
    return answerQueryInt(vaQuery, readState() > 0 ? 1 : 0);
}

unsigned ParvexCmdActivateOutput::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdActivateOutput::basic_ButtonName(std::string& name)
{
    // The parse result is ignored; the label is argument 1, the output name.
    parseArgs();
    name.clear();
    return dyna_String(1, name, "");
}

CZtImpl_UIValueHints* ParvexCmdActivateOutput::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}

/*
 * Records the engine choice in the config user value "parvex.engine". parseArgs defines the value
 * as 0 when it is missing and reports whether the requested engine differs from the recorded one.
 * cmd_Execute records a new value only on such a change, asking before it records the GPU engine
 * and falling back to the CPU engine when the answer is no. The query calls parseArgs first, so a
 * first query also defines the value.
 */
#include "ParvexCmdSwitchEngine.h"

#include "CommandPattern.h"
#include "ParvexLog.h"
#include "zolt/ZoltEngineSelection.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

const char* const kUserValue = "parvex.engine";

// True when the recorded choice is the GPU engine; false when it is the CPU engine or
// cannot be read.
bool gpuRecorded()
{
    CZtReadUserValue value;
    // Any recorded value other than 1, or a value that cannot be read, counts as the CPU engine.
    return value.Query(kUserValue) && value.GetInt() == 1;
}

} // namespace

ParvexCmdSwitchEngine::ParvexCmdSwitchEngine()
{
    dyna_Add("engineType", "integer");
    basic_SetFlags(0, ParvexArgFlagsQuery);
}

void ParvexCmdSwitchEngine::init_Type()
{
    registerParvexCommand<ParvexCmdSwitchEngine>("parvex.switch");
}

bool ParvexCmdSwitchEngine::parseArgs()
{
    bool current = false;
    CZtReadUserValue value;
    if (value.Query(kUserValue)) {
        current = value.GetInt() == 1;
    } else {
        // The value is defined with config life and set to 0, so on a first call current stays
        // false, meaning the CPU engine.
        runHostCommand("user.defNew name:parvex.engine type:integer life:config");
        recordEngineChoice(0);
    }
    const bool requested = dyna_Int(0, 0) == 1;
    // If 1 is recorded and 0 is requested, this is true; if 1 is requested and 1 is recorded, it
    // is false, and cmd_Execute returns without any message.
    return requested != current;
}

void ParvexCmdSwitchEngine::cmd_Execute(unsigned flags)
{
    (void)flags;
    // Only the engines of the popup: 0 CPU, 1 GPU.
    const int engine = dyna_Int(0, 0);
    // The range is checked before parseArgs, so a refused number never defines the user value.
    if (engine != 0 && engine != 1) {
        refuseArguments(basic_Message());
        return;
    }
    if (!parseArgs())
        return;

    if (engine == 0) {
        recordEngineChoice(0);
        setParvexMessage(basic_Message(), ZT_OK, ParvexMsgEngineStored);
    } else if (engine == 1) {
        CZtUser_StdDialogService dialogs;
        if (askForGpuEngine(dialogs)) {
            recordEngineChoice(1);
            setParvexMessage(basic_Message(), ZT_OK, ParvexMsgEngineStored);
        } else {
            // When askForGpuEngine returns false, the CPU engine is recorded and logged, and the
            // stored message is not set.
            recordEngineChoice(0);
            ParvexLog().Error("Reverting to CPU", "cmd_Execute");
        }
    }
}

ZtResult ParvexCmdSwitchEngine::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    parseArgs();
    return answerQueryInt(vaQuery, gpuRecorded() ? 1 : 0);
}

unsigned ParvexCmdSwitchEngine::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdSwitchEngine::basic_ButtonName(std::string& name)
{
    name = "Switch Parvex Engine";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdSwitchEngine::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new EnginePopup();
    return nullptr;
}

void ParvexCmdSwitchEngine::EnginePopup::UpdateLists()
{
    // The entry order matches the argument: entry 0 is the CPU engine and entry 1 is the GPU
    // engine.
    mUserNames.push_back("CPU");
    mUserNames.push_back("GPU");
}

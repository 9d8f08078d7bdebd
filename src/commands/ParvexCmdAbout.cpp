/*
 * Fills message 1007 of the "parvex.item" table with the registry's engine version record, one
 * message argument per field.
 */
#include "ParvexCmdAbout.h"

#include "CommandPattern.h"
#include "ParvexRegistry.h"

namespace {

// A text of the engine's record; an engine may leave one out.
const char* text(const char* value)
{
    // An empty text still fills the argument's slot when the engine leaves a field null.
    return value ? value : "";
}

int number(std::uint32_t value)
{
    // Message arguments are ints, so each 32-bit field of the record is converted to one.
    return static_cast<int>(value);
}

} // namespace

void ParvexCmdAbout::init_Type()
{
    registerParvexCommand<ParvexCmdAbout>("parvex.about");
}

void ParvexCmdAbout::cmd_Execute(unsigned flags)
{
    (void)flags;
    const EngineVersionInfo version = ParvexRegistry::getInstance()->engineVersion();
    CZtUser_Message& msg = basic_Message();
    // The code is ZT_OK, so the record is shown as a message without failing the command.
    setParvexMessage(msg, ZT_OK, ParvexMsgAbout);
    msg.SetArg(1, text(version.name));
    msg.SetArg(2, number(version.versionMajor));
    msg.SetArg(3, number(version.versionMinor));
    msg.SetArg(4, number(version.versionPatch));
    msg.SetArg(5, text(version.buildDate));
    msg.SetArg(6, number(version.buildNumber));
    msg.SetArg(7, text(version.deviceName));
}

unsigned ParvexCmdAbout::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdAbout::basic_ButtonName(std::string& name)
{
    name = "About Parvex...";
    return true;
}

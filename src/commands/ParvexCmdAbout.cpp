#include "ParvexCmdAbout.h"

#include "CommandPattern.h"

ParvexCmdAbout::ParvexCmdAbout()
{
}

void ParvexCmdAbout::init_Type()
{
    registerParvexCommand<ParvexCmdAbout>("parvex.about");
}

bool ParvexCmdAbout::parseArgs()
{
    return true;
}

void ParvexCmdAbout::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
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

#pragma once
// "parvex.load": reads an archive file into a material item, or reads it again. The
// archive is registered under the item's key, rendered once, and the item is set up
// (name, key and path, engine shader, output and input channels). Outputs that an archive
// read again no longer has are switched off. Without a path the command asks for the file.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdLoadPvxar : public CZtBasicCommand {
public:
    ParvexCmdLoadPvxar();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item with an identity and a path was given or
    // chosen in the file dialog.
    bool parseArgs();

private:
    // Puts the message of a failed load result on the command; false for a result the
    // command goes on with.
    bool reportFailure(int loadResult);

    std::string mIdentity;
    std::string mPath;
    // Why the archive file could not be read, when the registry found it so.
    std::string mUnreadable;
    CZtUser_Item mItem;
};

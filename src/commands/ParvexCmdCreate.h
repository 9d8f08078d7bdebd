#pragma once
// "parvex.create": adds an empty material item of type "Parvex" to the selected shader
// group ("mask"), or to the group holding the selected item, else under the scene's
// render item, and deletes the base material it takes the place of. It is also the
// creation command of the item type "Parvex".

#include "zolt/sdk.h"

class ParvexCmdCreate : public CZtBasicCommand {
public:
    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
};

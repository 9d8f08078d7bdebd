#pragma once
// "parvex.clipselect": binds a still clip to an image input of a material item. The clip
// is linked to the material item in the "reference" graph, beside its links to the other
// materials it feeds, and its identity is written
// into the input's string channel, from which the input's tweak loads the clip's image;
// no clip writes "(none)". A name that is not an image input of the item's current
// graph is refused, and so is a clip that is no still clip (the material itself or an
// output clip would feed an output back into an input). The query answers the clip the channel names, or "(none)".

#include <string>

#include "zolt/sdk.h"

class ParvexCmdClipSelect : public CZtBasicCommand {
public:
    ParvexCmdClipSelect();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_Notifier(int index, std::string& name, std::string& args) override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item and argument 1 is not empty; fills the members
    // (the key may be empty).
    bool parseArgs();

private:
    // The identifier of the image input of the item's current graph that the input
    // name names (by identifier or by channel name); empty when none does.
    std::string findImageInput() const;

    CZtUser_Item mItem;
    std::string mParvexName;
    std::string mImageInputName;
};

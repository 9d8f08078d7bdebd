#pragma once
// The item modifier "ParvexItemModifier" of material items ("Parvex"): one element per
// material item, evaluated whenever the item's "Vdl.Refresh" or "Autoexport.Enabled"
// or the time changes, or the modifier is invalidated. Each evaluation applies the
// item's channels to the engine inputs (at the selection's time, then at the evaluated
// time), follows the colour spaces of its output clips and then the automatic-export
// switch, renders the material synchronously and writes new refresh values, so that the
// output clips pull the new images.

#include <string>

#include "zolt/sdk.h"

class ParvexItemModifier : public CZtItemModifierServer {
public:
    // Registers the server (EvalModifier, TagDescription).
    static void initType();

    const char* ItemType() override { return "Parvex"; }
    CZtItemModifierElement* Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item) override;
};

class ParvexItemModifierElement : public CZtItemModifierElement {
public:
    // Declares "Vdl.Refresh" as output, the time, and "Vdl.Refresh" and
    // "Autoexport.Enabled" as inputs; throws the host's code when the item lacks one
    // (an item into which no archive was loaded yet).
    ParvexItemModifierElement(CZtUser_Evaluation& evaluation, const CZtUser_Item& item);

    bool Test(zolt::Item* item) override;
    void Eval(CZtUser_Evaluation& evaluation, CZtUser_Attributes& attributes) override;

private:
    CZtUser_Item mItem;
    std::string mParvexName;
    int mRefreshIndex;
    int mTimeIndex;
};

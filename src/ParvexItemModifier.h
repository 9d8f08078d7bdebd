#pragma once
// The item modifier "ParvexItemModifier" of material items ("Parvex"). Registered with
// the host's evaluation now; it includes no item yet, so no material item gets an
// element until the evaluation that applies the inputs and renders is built.

#include "zolt/sdk.h"

class ParvexItemModifier : public CZtItemModifierServer {
public:
    // Registers the server (EvalModifier, TagDescription).
    static void initType();

    const char* ItemType() override { return "Parvex"; }
    bool Include(zolt::Item* item) override;
    CZtItemModifierElement* Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item) override;
};

#pragma once
// The UI value of an item argument: the host offers the items of the current scene
// for which ItemTest answers true (with ZT_UIVALUE_ITEMTEST in Flags).

#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/server/UIValueHints.h"

class CZtDynamicUIValue : public CZtImpl_UIValueHints {
public:
    // The hint flags (default none).
    virtual unsigned Flags() { return 0; }
    // Whether the item is offered (default: every item).
    virtual bool ItemTest(CZtUser_Item& item);

    unsigned uiv_Flags() override { return Flags(); }
    bool uiv_ItemTest(zolt::Item* item) override;
};

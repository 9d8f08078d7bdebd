#pragma once
// The item choice menu of "test.echo"'s Target: items of the type "TestThing" (looked
// up when made) or of the type "Parvex" (looked up at each test).

#include "zolt/sdk.h"

namespace testmodule {

class ThingChoiceMenu : public CZtDynamicUIValue {
public:
    ThingChoiceMenu();

    unsigned Flags() override { return 0x18u; }
    bool ItemTest(CZtUser_Item& item) override;

private:
    int mItemType;
};

} // namespace testmodule

/*
 * Filters menu items to the type "TestThing", cached at construction, or "Parvex", looked up anew
 * on each test.
 */
#include "ThingChoiceMenu.h"

namespace testmodule {

ThingChoiceMenu::ThingChoiceMenu()
{
    CZtUser_SceneService svc;
    mItemType = svc.ItemType("TestThing");
}

bool ThingChoiceMenu::ItemTest(CZtUser_Item& item)
{
    CZtUser_SceneService svc;
    int type = item.Type();
    return type == mItemType || type == svc.ItemType("Parvex");
}

} // namespace testmodule

/*
 * Each popup filters the scene's items by comparing an item's type number with one looked up by
 * name through the scene service; the material popup accepts two types.
 */
#include "ItemChoiceMenus.h"

namespace {

int lookUpType(const char* name)
{
    return CZtUser_SceneService().ItemType(name);
}

// An item whose type is unknown (-1) never matches a type the host does not have.
bool hasExactType(CZtUser_Item& item, int type)
{
    return type >= 0 && item.Type() == type;
}

} // namespace

ParvexItemChoiceMenu::ParvexItemChoiceMenu() : mItemType(lookUpType("material.ParvexMaterial")) {}

bool ParvexItemChoiceMenu::ItemTest(CZtUser_Item& item)
{
    // Only the first type is cached in mItemType; the type of "Parvex" is looked up again on every
    // test.
    return hasExactType(item, mItemType) || hasExactType(item, lookUpType("Parvex"));
}

StillItemChoiceMenu::StillItemChoiceMenu() : mItemType(lookUpType("videoStill")) {}

bool StillItemChoiceMenu::ItemTest(CZtUser_Item& item)
{
    return hasExactType(item, mItemType);
}

MatItemChoiceMenu::MatItemChoiceMenu() : mItemType(lookUpType("mask")) {}

bool MatItemChoiceMenu::ItemTest(CZtUser_Item& item)
{
    return hasExactType(item, mItemType);
}

/*
 * uiv_ItemTest wraps a host item and asks ItemTest, which accepts every item by default; a null
 * item, or one that cannot be wrapped, fails.
 */
#include "zolt/server/CZtDynamicUIValue.h"

bool CZtDynamicUIValue::ItemTest(CZtUser_Item& item)
{
    (void)item;
    return true;
}

bool CZtDynamicUIValue::uiv_ItemTest(zolt::Item* item)
{
    CZtUser_Item wrapped;
    if (!item || !wrapped.set(item))
        return false;
    return ItemTest(wrapped);
}

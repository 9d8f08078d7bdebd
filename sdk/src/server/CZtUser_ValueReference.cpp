/*
 * Binds item only when the referenced object is a host item.
 */
#include "zolt/server/CZtUser_ValueReference.h"

bool CZtUser_ValueReference::Get(CZtLoc_Item& item) const
{
    auto* it = dynamic_cast<zolt::Item*>(object_.get());
    return it && item.set(it);
}

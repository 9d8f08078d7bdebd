#include "ParvexItemModifier.h"

void ParvexItemModifier::initType()
{
    CZtExport_ItemModifierServer<ParvexItemModifier> exported("ParvexItemModifier");
}

bool ParvexItemModifier::Include(zolt::Item* item)
{
    (void)item;
    return false;
}

CZtItemModifierElement* ParvexItemModifier::Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item)
{
    (void)evaluation;
    (void)item;
    throw ZTRC_NOTIMPL;
}

/*
 * Registers the "Parvex" item modifier and builds one element per material item. The element reads
 * the item's key once and declares its channels and the time. Each evaluation then calls the
 * registry in a fixed order: tweaks, clip colour spaces, the export switch, and finally the
 * render.
 */
#include "ParvexItemModifier.h"

#include "ParvexHelpers.h"
#include "ParvexRegistry.h"

void ParvexItemModifier::initType()
{
    CZtExport_ItemModifierServer<ParvexItemModifier> exported("ParvexItemModifier");
}

CZtItemModifierElement* ParvexItemModifier::Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item)
{
    return new ParvexItemModifierElement(evaluation, CZtUser_Item(item));
}

ParvexItemModifierElement::ParvexItemModifierElement(CZtUser_Evaluation& evaluation, const CZtUser_Item& item)
    : mItem(item), mRefreshIndex(0), mTimeIndex(0)
{
    CZtUser_ChannelRead read;
    // The key is read only here. A "pvxName" written into the item later is not seen by this
    // element, which keeps using mParvexName.
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", mParvexName);
    // Only the write declaration's index is kept, as the attribute slot Eval writes to. The two
    // read declarations that follow keep no index.
    mRefreshIndex = static_cast<int>(evaluation.AddChan(mItem, "Vdl.Refresh", ZT_EVAL_WRITE));
    mTimeIndex = static_cast<int>(evaluation.AddTime());
    evaluation.AddChan(mItem, "Vdl.Refresh", ZT_EVAL_READ);
    evaluation.AddChan(mItem, "Autoexport.Enabled", ZT_EVAL_READ);
}

bool ParvexItemModifierElement::Test(zolt::Item* item)
{
    (void)item;
    // Returns false for every item.
    return false;
}

void ParvexItemModifierElement::Eval(CZtUser_Evaluation& evaluation, CZtUser_Attributes& attributes)
{
    (void)evaluation;
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    registry->applyTweaks(mItem, mParvexName);
    attributes.SetInt(static_cast<unsigned>(mRefreshIndex), randInt());
    const double time = attributes.GetFlt(static_cast<unsigned>(mTimeIndex));
    registry->applyTweaks(mItem, mParvexName, time);
    // The outputs take their clips' colour spaces first: an export that the switch starts
    // is then written once, in those colour spaces.
    registry->followClipColourSpaces(mItem, mParvexName);
    registry->checkAutomaticExport(mItem);
    attributes.SetInt(static_cast<unsigned>(mRefreshIndex), randInt());
    // Rendering looks the entry up by key, so nothing is rendered when no entry exists under
    // mParvexName, including an empty key.
    registry->render(mParvexName);
}

/*
 * items has the plug-in's IZtEvalModifier reset for a scene and records the items it lists in
 * listed_. allocate maps an item back to its position in that list, which is the index the plug-in
 * expects, and wraps the plug-in element in an ElementBridge. allocate therefore only accepts
 * items from the latest items call.
 */
#include "ModifierBridge.h"

#include <algorithm>
#include <memory>

#include "zolt/core/Item.h"
#include "zolt/server/Guard.h"
#include "zolt/server/ItemModifier.h"

namespace zt {
namespace Details {

namespace {

class ElementBridge : public zolt::ModifierElement {
public:
    explicit ElementBridge(CZtItemModifierElement* element) : element_(element) {}

    bool stillValid(zolt::Item& item) override
    {
        bool valid = false;
        // valid stays false unless the lambda assigns it.
        GuardVoid([&] { valid = element_->Test(&item); });
        return valid;
    }
    void evaluate(zolt::Evaluation& evaluation, zolt::EvalAttributes& attributes) override
    {
        CZtUser_Evaluation ev(&evaluation);
        CZtUser_Attributes attr(&attributes);
        GuardVoid([&] { element_->Eval(ev, attr); });
    }

private:
    // The plug-in element is deleted together with its bridge.
    std::unique_ptr<CZtItemModifierElement> element_;
};

} // namespace

std::vector<zolt::Ref<zolt::Item>> ModifierBridge::items(zolt::Scene& scene)
{
    // Cleared first, so a failed Reset leaves no entries from an earlier call for allocate to
    // find.
    listed_.clear();
    IZtEvalModifier* mod = slot_->query<IZtEvalModifier>();
    unsigned count = 0;
    if (!mod || ZtFailed(mod->Reset(&scene, &count)))
        return {};
    for (unsigned i = 0; i < count; ++i)
        listed_.emplace_back(mod->ItemAt(i));
    return listed_;
}

ZtResult ModifierBridge::allocate(zolt::Item& item, zolt::Evaluation& evaluation,
    zolt::Ref<zolt::ModifierElement>& element)
{
    IZtEvalModifier* mod = slot_->query<IZtEvalModifier>();
    auto at = std::find(listed_.begin(), listed_.end(), zolt::Ref<zolt::Item>(&item));
    if (!mod || at == listed_.end())
        return ZTRC_INVALIDARG;
    CZtItemModifierElement* made = nullptr;
    ZtResult rc = mod->Alloc(static_cast<unsigned>(at - listed_.begin()), &evaluation, &made);
    if (ZtFailed(rc) || !made) {
        // A failed Alloc may still have handed over an element, and it is deleted here. A success
        // with no element becomes ZTRC_FAILED.
        delete made;
        return ZtFailed(rc) ? rc : ZTRC_FAILED;
    }
    element = zolt::makeRef<ElementBridge>(made);
    return ZT_OK;
}

} // namespace Details
} // namespace zt

#pragma once
// Item modifiers as the host's evaluation sees them. The servers layer adapts the
// plug-in's EvalModifier servers to these (zt::InstallModule); tests may add their own.

#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Evaluation.h"
#include "zolt/core/RefObject.h"

namespace zolt {

class Item;
class Scene;

// The work of one modifier for one item.
class ModifierElement : public RefObject {
public:
    // Whether the element still serves the item when the host allocates again; true
    // keeps it instead of a new one.
    virtual bool stillValid(Item& item) { (void)item; return false; }
    // One evaluation; nothing it throws reaches the host.
    virtual void evaluate(Evaluation& evaluation, EvalAttributes& attributes) = 0;
};

class ItemModifier : public RefObject {
public:
    // The name under which EvalModInvalidate marks it.
    virtual std::string name() const = 0;
    // The items of a scene the modifier works on, listed anew (a reset).
    virtual std::vector<Ref<Item>> items(Scene& scene) = 0;
    // Makes the element of a listed item; it declares its inputs and outputs on the
    // evaluation. A failure code (and no element) when the modifier refuses the item.
    virtual ZtResult allocate(Item& item, Evaluation& evaluation, Ref<ModifierElement>& element) = 0;
};

} // namespace zolt

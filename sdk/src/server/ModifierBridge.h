#pragma once
// The host's item modifier over a plug-in's EvalModifier server: the server object is
// made on first need; its elements are the plug-in's CZtItemModifierElement objects,
// owned here and called through the Guard.

#include <string>

#include "ServerSlot.h"
#include "zolt/core/ItemModifier.h"

namespace zt {
namespace Details {

class ModifierBridge : public zolt::ItemModifier {
public:
    ModifierBridge(std::string name, zolt::Ref<ServerSlot> slot) : name_(std::move(name)), slot_(std::move(slot)) {}

    std::string name() const override { return name_; }
    std::vector<zolt::Ref<zolt::Item>> items(zolt::Scene& scene) override;
    ZtResult allocate(zolt::Item& item, zolt::Evaluation& evaluation, zolt::Ref<zolt::ModifierElement>& element) override;

private:
    std::string name_;
    zolt::Ref<ServerSlot> slot_;
    std::vector<zolt::Ref<zolt::Item>> listed_;
};

} // namespace Details
} // namespace zt

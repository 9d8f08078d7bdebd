#pragma once
// The host's item package over a plug-in's Package server: the server object is made
// when the type first needs it; new items get the instance the server attaches, and
// that instance is initialised, told of loads, doomed and cleaned up.

#include "ServerSlot.h"
#include "zolt/core/ItemType.h"

namespace zt {
namespace Details {

class PackageBridge : public zolt::ItemPackage {
public:
    explicit PackageBridge(zolt::Ref<ServerSlot> slot) : slot_(std::move(slot)) {}

    void setupChannels(zolt::ItemType& type) override;
    zolt::Ref<zolt::RefObject> newInstance(zolt::Item& item) override;
    void instanceDropped(zolt::Item& item, const zolt::Ref<zolt::RefObject>& instance) override;
    ZtResult postLoad(zolt::Scene& scene) override;
    ZtResult afterLoad(zolt::Item& item) override;

private:
    zolt::Ref<ServerSlot> slot_;
};

} // namespace Details
} // namespace zt

#pragma once
// The host's scene listener over a plug-in's SceneItemListener server: every scene
// event of the host reaches the server object (made at the first event).

#include "ServerSlot.h"
#include "zolt/core/SceneListener.h"

namespace zt {
namespace Details {

class ListenerBridge : public zolt::SceneListener {
public:
    explicit ListenerBridge(zolt::Ref<ServerSlot> slot) : slot_(std::move(slot)) {}

    void itemAdded(zolt::Scene& scene, zolt::Item& item) override;
    void itemRemoving(zolt::Scene& scene, zolt::Item& item) override;
    void channelValue(zolt::Scene& scene, const std::string& action, zolt::Item& item, int channel) override;

private:
    zolt::Ref<ServerSlot> slot_;
};

} // namespace Details
} // namespace zt

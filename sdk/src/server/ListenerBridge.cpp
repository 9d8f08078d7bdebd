/*
 * Forwards host scene events to the plug-in's IZtSceneItemListener through the shared slot. Each
 * event asks the slot for the interface and does nothing when the interface is missing.
 */
#include "ListenerBridge.h"

#include "zolt/server/SceneItemListener.h"

namespace zt {
namespace Details {

void ListenerBridge::itemAdded(zolt::Scene& scene, zolt::Item& item)
{
    (void)scene;
    if (IZtSceneItemListener* sil = slot_->query<IZtSceneItemListener>())
        sil->ItemAdd(&item);
}

void ListenerBridge::itemRemoving(zolt::Scene& scene, zolt::Item& item)
{
    (void)scene;
    if (IZtSceneItemListener* sil = slot_->query<IZtSceneItemListener>())
        sil->ItemRemove(&item);
}

void ListenerBridge::channelValue(zolt::Scene& scene, const std::string& action, zolt::Item& item, int channel)
{
    (void)scene;
    // Negative channels are dropped, because the plug-in call takes an unsigned index.
    if (channel < 0)
        return;
    if (IZtSceneItemListener* sil = slot_->query<IZtSceneItemListener>())
        sil->ChannelValue(action.c_str(), &item, static_cast<unsigned>(channel));
}

} // namespace Details
} // namespace zt

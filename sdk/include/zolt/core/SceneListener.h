#pragma once
// What the host tells about scene edits. The servers layer adapts the plug-in's
// SceneItemListener servers to this; tests and the headless host can listen too.

#include <string>

#include "zolt/core/RefObject.h"

namespace zolt {

class Item;
class Scene;

class SceneListener : public RefObject {
public:
    // An item was added (after it got its channels and instance).
    virtual void itemAdded(Scene& scene, Item& item) { (void)scene; (void)item; }
    // An item is about to be removed: it still has its links and channels.
    virtual void itemRemoving(Scene& scene, Item& item) { (void)scene; (void)item; }
    // A channel value was written, in the named action ("edit", "setup", "scene", ...).
    virtual void channelValue(Scene& scene, const std::string& action, Item& item, int channel)
    {
        (void)scene; (void)action; (void)item; (void)channel;
    }
};

} // namespace zolt

#pragma once
// An item of a scene: identity, name, unique name, type, channels and the instance
// its package made. Items are made, renamed and removed through their Scene, which
// also writes their channels (so that links and listeners follow).

#include <string>
#include <vector>

#include "zolt/core/Channel.h"
#include "zolt/core/RefObject.h"

namespace zolt {

class Scene;

class Item : public RefObject {
public:
    // The scene that holds the item; null once the item was removed or its scene closed.
    Scene* scene() const { return scene_; }
    int type() const { return type_; }
    // Fixed identity: no blanks, quotes or braces, ends in three digits ("Parvex001").
    const std::string& identity() const { return identity_; }
    const std::string& name() const { return name_; }
    // The name made unique in the scene by a suffix (" (2)", " (3)", ...).
    const std::string& uniqueName() const { return uniqueName_; }

    int channelCount() const { return static_cast<int>(channels_.size()); }
    // Index of a channel by name, -1 when the item has none of that name.
    int channelIndex(const std::string& name) const;
    const Channel* channel(int index) const;
    // Indices of the components of a vector group, in component order; empty when
    // the name is no vector group of the item.
    std::vector<int> vectorGroup(const std::string& group) const;

    // The instance the item's package made, or none.
    const Ref<RefObject>& instance() const { return instance_; }

private:
    friend class Scene;
    Item(Scene* scene, int type, std::string identity);
    Channel* editChannel(int index);

    Scene* scene_;
    int type_;
    std::string identity_;
    std::string name_;
    std::string uniqueName_;
    std::vector<Channel> channels_;
    Ref<RefObject> instance_;
};

} // namespace zolt

#pragma once
// The SceneItemListener interface: the host tells the server about items added to and
// removed from any of its scenes, and about channel values written, with the action
// the value was written in ("edit", "setup", "scene", ...). Notifications answer
// nothing; whatever the listener throws stays inside the adapter.

#include <memory>

#include "zolt/server/ServerFactory.h"

namespace zolt {
class Item;
} // namespace zolt

class IZtSceneItemListener : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "D9E1E371-E14B-41CD-B8C2-136184A67666";
    static constexpr const char* NAME = "SceneItemListener";

    virtual void ItemAdd(zolt::Item* item) = 0;
    // Before the item is removed: it still has its links and channels.
    virtual void ItemRemove(zolt::Item* item) = 0;
    virtual void ChannelValue(const char* action, zolt::Item* item, unsigned index) = 0;
};

// Implementation base of the SceneItemListener interface: every method does nothing.
class CZtImpl_SceneItemListener {
public:
    virtual ~CZtImpl_SceneItemListener() = default;

    virtual void sil_ItemAdd(zolt::Item* item) { (void)item; }
    virtual void sil_ItemRemove(zolt::Item* item) { (void)item; }
    virtual void sil_ChannelValue(const char* action, zolt::Item* item, unsigned index)
    {
        (void)action;
        (void)item;
        (void)index;
    }
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindSceneItemListener(CZtImpl_SceneItemListener* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_SceneItemListener : public zt::InterfaceAdapter {
public:
    CZtIfc_SceneItemListener() : InterfaceAdapter(IZtSceneItemListener::GUID, IZtSceneItemListener::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindSceneItemListener(static_cast<T*>(object));
    }
};

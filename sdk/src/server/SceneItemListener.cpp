/*
 * Exposes a plug-in's CZtImpl_SceneItemListener as IZtSceneItemListener. Each event goes to the
 * matching sil_ method through GuardVoid, so no result reaches the host.
 */
#include "zolt/server/SceneItemListener.h"

#include "zolt/server/Guard.h"

namespace zt {
namespace Details {

namespace {

class SceneItemListenerBinding : public IZtSceneItemListener {
public:
    explicit SceneItemListenerBinding(CZtImpl_SceneItemListener* object) : o_(object) {}

    void ItemAdd(zolt::Item* item) override
    {
        GuardVoid([&] { o_->sil_ItemAdd(item); });
    }
    void ItemRemove(zolt::Item* item) override
    {
        GuardVoid([&] { o_->sil_ItemRemove(item); });
    }
    void ChannelValue(const char* action, zolt::Item* item, unsigned index) override
    {
        // A null action is passed on as an empty string, so sil_ChannelValue never receives null.
        GuardVoid([&] { o_->sil_ChannelValue(action ? action : "", item, index); });
    }

private:
    CZtImpl_SceneItemListener* o_;
};

} // namespace

// The binding keeps a plain pointer to the listener object and does not delete it.
std::unique_ptr<IZtInterface> BindSceneItemListener(CZtImpl_SceneItemListener* object)
{
    return std::make_unique<SceneItemListenerBinding>(object);
}

} // namespace Details
} // namespace zt

/*
 * Owns the command service, evaluator, item types, scenes and scene listeners, and tracks one
 * current scene. The constructor connects the command service's settle hook to the evaluator,
 * defines the standard types, registers the built-in commands, and takes the process-wide
 * current-host slot if it is empty; the destructor gives the slot up only if this host still holds
 * it. Every change of current scene goes through selectCurrentScene, so the selection's cinema
 * packet follows current_. Listener calls are skipped while a scene is loading, and exceptions
 * thrown by listeners are swallowed.
 */
#include "zolt/core/Host.h"

#include <algorithm>
#include <atomic>

#include "zolt/core/TextureLayer.h"
#include "../builtins/BuiltinCommands.h"

namespace zolt {

namespace {

std::atomic<Host*> gCurrentHost{nullptr};

} // namespace

Host::Host() : commandService_(std::make_unique<CommandService>(*this)), evaluator_(std::make_unique<Evaluator>(*this))
{
    // The evaluator settles whenever the command service calls this hook.
    commandService_->setSettleHook([this] { evaluator_->settle(); });
    types_.defineStandardTypes();
    if (ItemType* imageMap = types_.type(types_.lookup("imageMap")))
        imageMap->setPackage(TextureLayer::package());
    Details::registerBuiltinCommands(*this);
    Host* none = nullptr;
    // Only the first host created becomes current this way; makeCurrent replaces the slot without
    // any condition.
    gCurrentHost.compare_exchange_strong(none, this);
}

Host::~Host()
{
    Host* self = this;
    // Clears the slot only if this host still holds it.
    gCurrentHost.compare_exchange_strong(self, nullptr);
    // The evaluator is reset before the scenes are cleared, so clip caches are cleaned up while
    // their items still exist.
    evaluator_->reset();
    current_.reset();
    // The scenes are moved out first, so scenes_ is already empty while each scene is cleared and
    // detached.
    std::vector<Ref<Scene>> scenes = std::move(scenes_);
    scenes_.clear();
    for (auto& s : scenes) {
        s->clear();
        s->detachHost();
    }
    listeners_.clear();
}

Host* Host::current()
{
    return gCurrentHost.load();
}

void Host::makeCurrent()
{
    gCurrentHost.store(this);
}

Ref<Scene> Host::newScene(bool withRenderItems)
{
    Ref<Scene> scene = makeRef<Scene>(*this);
    scenes_.push_back(scene);
    current_ = scene;
    selectCurrentScene();
    if (withRenderItems) {
        Ref<Item> render = scene->newItem(types_.lookup("polyRender"));
        Ref<Item> material = scene->newItem(types_.lookup("advancedMaterial"));
        Ref<Item> shader = scene->newItem(types_.lookup("defaultShader"));
        scene->setItemName(*render, "Render");
        scene->setItemName(*material, "Base Material");
        scene->setItemName(*shader, "Base Shader");
        ItemGraph* parent = scene->graph("parent");
        // Material and shader are linked to the render item; -1 appends each to the render item's
        // reverse list, material first.
        parent->setLink(*material, 0, *render, -1);
        parent->setLink(*shader, 0, *render, -1);
    }
    return scene;
}

void Host::addScene(Ref<Scene> scene)
{
    // A scene from another host is ignored; adding a scene already held only makes it current
    // again, without a duplicate entry.
    if (!scene || scene->host() != this)
        return;
    if (std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end())
        scenes_.push_back(scene);
    current_ = std::move(scene);
    selectCurrentScene();
}

bool Host::setCurrentScene(Scene* scene)
{
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Ref<Scene>& s) { return s.get() == scene; });
    if (it == scenes_.end())
        return false;
    current_ = *it;
    selectCurrentScene();
    return true;
}

ZtResult Host::closeScene(Scene& scene)
{
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Ref<Scene>& s) { return s.get() == &scene; });
    if (it == scenes_.end())
        return ZTRC_NOTFOUND;
    Ref<Scene> keep = *it;
    scenes_.erase(it);
    if (current_.get() == &scene)
        current_ = scenes_.empty() ? Ref<Scene>() : scenes_.back();
    selectCurrentScene();
    // The scene is cleared after it leaves scenes_, and keep holds it alive during the clear.
    keep->clear();
    return ZT_OK;
}

void Host::selectCurrentScene()
{
    // One packet stands for whichever scene is current: selecting it again keeps the
    // count at one.
    if (current_)
        selection_.select(Selection::CinemaType, makeRef<SelectionPacket>(Ref<Item>(), -1, "scene"));
    else
        selection_.clear(Selection::CinemaType);
}

void Host::addSceneListener(Ref<SceneListener> listener)
{
    if (listener)
        listeners_.push_back(std::move(listener));
}

bool Host::removeSceneListener(const SceneListener* listener)
{
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
        [&](const Ref<SceneListener>& l) { return l.get() == listener; });
    if (it == listeners_.end())
        return false;
    listeners_.erase(it);
    return true;
}

template <class F>
void Host::notify(F&& call)
{
    // A copy, so that listeners may add or remove listeners while they are told.
    std::vector<Ref<SceneListener>> listeners = listeners_;
    for (auto& l : listeners) {
        try {
            call(*l);
        } catch (...) {
        }
    }
}

void Host::notifyItemAdded(Scene& scene, Item& item)
{
    if (scene.loading())
        return;
    notify([&](SceneListener& l) { l.itemAdded(scene, item); });
}

void Host::notifyItemRemoving(Scene& scene, Item& item)
{
    if (scene.loading())
        return;
    notify([&](SceneListener& l) { l.itemRemoving(scene, item); });
}

void Host::notifyChannelValue(Scene& scene, const std::string& action, Item& item, int channel)
{
    if (scene.loading())
        return;
    notify([&](SceneListener& l) { l.channelValue(scene, action, item, channel); });
}

} // namespace zolt

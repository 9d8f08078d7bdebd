#pragma once
// The in-process host: item types, scenes with a current one, selection, commands,
// user values, log, message tables, dialogs, path aliases and threads. One host is
// current in the process; the SDK wrappers reach it through Host::current().
//
// What layers above hook into:
//   commands().add(name, factory)            the plug-in's commands (zolt::Command)
//   addSceneListener(listener)               item and channel notifications
//   itemTypes().define(...) / setPackage(...) item types and their packages
//   evaluator().addModifier(...)             item modifiers; evaluator().settle() runs
//                                            after each top-level command (the settle
//                                            hook) and after script edits
//   Scene::invalidateModifier(name)          marks an item modifier for evaluation
//   dialogs().queueAnswer(...) / shown()     scripted answers, and what was shown
//   log().addSubsystem(name)                 log subsystems the plug-in writes to
//   messageTables().define(...)              message texts
//   userValues().setConfigFile(path)         the configuration file
//   aliases().set(alias, folder)             path aliases such as "kit_ParvexPlugin:"
//   valueTypes().define(name, type)          value types of object channels
// The host's state is meant for the main thread; the log service and host mutexes may
// be used from any thread.

#include <memory>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/CommandRegistry.h"
#include "zolt/core/CommandService.h"
#include "zolt/core/DialogService.h"
#include "zolt/core/Evaluator.h"
#include "zolt/core/FileAliases.h"
#include "zolt/core/ItemTypeRegistry.h"
#include "zolt/core/LogService.h"
#include "zolt/core/MessageTables.h"
#include "zolt/core/ObjectValueTypes.h"
#include "zolt/core/Scene.h"
#include "zolt/core/SceneListener.h"
#include "zolt/core/Selection.h"
#include "zolt/core/ThreadService.h"
#include "zolt/core/UserValues.h"

namespace zolt {

class Host {
public:
    // Makes a host with the standard item types and built-in commands and no scene.
    // It becomes the current host when none is; the thread that makes it is the main
    // thread.
    Host();
    // Closes every scene; stops being the current host.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The current host, null when there is none.
    static Host* current();
    void makeCurrent();

    ItemTypeRegistry& itemTypes() { return types_; }
    Selection& selection() { return selection_; }
    CommandRegistry& commands() { return commands_; }
    CommandService& commandService() { return *commandService_; }
    UserValues& userValues() { return userValues_; }
    LogService& log() { return log_; }
    MessageTables& messageTables() { return messageTables_; }
    DialogService& dialogs() { return dialogs_; }
    FileAliases& aliases() { return aliases_; }
    ThreadService& threads() { return threads_; }
    Evaluator& evaluator() { return *evaluator_; }
    ObjectValueTypes& valueTypes() { return valueTypes_; }

    // Makes a scene and makes it current; while a scene is current, the "cinema"
    // selection holds one packet for it. With the render items, the scene holds a
    // render item ("polyRender", named "Render") whose children are a base material
    // ("advancedMaterial", "Base Material", position 0) and a base shader
    // ("defaultShader", "Base Shader", position 1).
    Ref<Scene> newScene(bool withRenderItems = true);
    Scene* currentScene() const { return current_.get(); }
    // Makes one of the host's scenes current (false for a scene it does not hold).
    bool setCurrentScene(Scene* scene);
    // Closes a scene: its items are dropped without notifications. When it was current,
    // the most recently made remaining scene becomes current.
    ZtResult closeScene(Scene& scene);
    const std::vector<Ref<Scene>>& scenes() const { return scenes_; }
    // Takes a scene made apart (a loaded one) into the host and makes it current.
    void addScene(Ref<Scene> scene);

    // Listeners hear of item and channel changes in every scene of the host.
    void addSceneListener(Ref<SceneListener> listener);
    bool removeSceneListener(const SceneListener* listener);

    // Called by scenes; a listener that throws is ignored and the others still hear.
    // A scene being loaded tells nobody.
    void notifyItemAdded(Scene& scene, Item& item);
    void notifyItemRemoving(Scene& scene, Item& item);
    void notifyChannelValue(Scene& scene, const std::string& action, Item& item, int channel);

private:
    template <class F>
    void notify(F&& call);
    // Keeps the "cinema" selection in step with the current scene.
    void selectCurrentScene();

    ItemTypeRegistry types_;
    Selection selection_;
    CommandRegistry commands_;
    std::unique_ptr<CommandService> commandService_;
    UserValues userValues_;
    LogService log_;
    MessageTables messageTables_;
    DialogService dialogs_;
    FileAliases aliases_;
    ThreadService threads_;
    ObjectValueTypes valueTypes_;
    std::vector<Ref<Scene>> scenes_;
    Ref<Scene> current_;
    std::vector<Ref<SceneListener>> listeners_;
    std::unique_ptr<Evaluator> evaluator_;
};

} // namespace zolt

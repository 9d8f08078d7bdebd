/*
 * Runs a script line's "host.*" command by finding its handler in a fixed table by exact name,
 * reading the line's arguments against what that entry takes, and calling the handler with a fresh
 * HostCall. Each HostCall shares the host, the printer and one ScriptState, which carries the
 * expectations' reading positions from line to line. After every handler runs, the host's
 * evaluator is settled, whether the handler failed or not. HostCall's scene, item, value, path and
 * time helpers also live here, and the handlers use them to set the reason they fail with.
 */
#include "HostCommands.h"

#include "HostCall.h"

#include <cmath>

#include "filewrite/FileWrite.h"
#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt::headless {

namespace {

// Each host command with what it takes besides positional arguments: the named arguments
// it reads, or whether its positional arguments are paths.
const Arguments::Takes none{};
// No named arguments; the positional arguments are read as paths, for commands such as
// host.scene.save and host.expect.file.
const Arguments::Takes paths{{}, true};

// Searched in order by run, and the first entry whose name matches exactly wins; a name missing
// here gets ZTRC_NOTFOUND.
const struct {
    const char* name;
    HostHandler handler;
    Arguments::Takes takes;
} handlers[] = {
    {"host.scene.new", SceneNew, none},
    {"host.item.new", ItemNew, none},
    {"host.select", Select, none},
    {"host.select.add", SelectAdd, none},
    {"host.time.set", TimeSet, none},
    {"host.link", Link, none},
    {"host.channel.set", ChannelSet, {{"action", "time"}}},
    {"host.channel.get", ChannelGet, {{"layer", "time"}}},
    {"host.channel.expect", ChannelExpect, {{"layer", "time", "tolerance"}}},
    {"host.answer", Answer, paths},
    {"host.tree", Tree, none},
    {"host.form", Form, none},
    {"host.popup", Popup, none},
    {"host.expect.children", ExpectChildren, none},
    {"host.expect.file", ExpectFile, paths},
    {"host.select.vmap", SelectVMap, none},
    {"host.channel.key", ChannelKey, none},
    {"host.channels", Channels, none},
    {"host.command", CommandInfo, none},
    {"host.alias", Alias, paths},
    {"host.clip.image", ClipImage, paths},
    {"host.form.run", FormRun, none},
    {"host.expect.message", ExpectMessage, {{"code"}}},
    {"host.expect.log", ExpectLog, {{"type", "sub"}}},
    {"host.scene.save", SceneSave, paths},
    {"host.scene.load", SceneLoad, paths},
    {"host.item.duplicate", ItemDuplicate, none},
    {"host.item.delete", ItemDelete, none},
};

} // namespace

// The reason is set only when there is no scene, so a caller can return its own code without
// writing a reason, as host.tree does with ZTRC_NOSCENE.
Scene* HostCall::scene()
{
    Scene* current = host.currentScene();
    if (!current)
        reason = "no scene (run host.scene.new first)";
    return current;
}

Item* HostCall::item(const std::string& name)
{
    // With no scene, the reason left by scene() stands and findItem is not called.
    Scene* current = scene();
    if (!current)
        return nullptr;
    Item* found = current->findItem(name);
    if (!found)
        reason = "no item " + name;
    return found;
}

bool HostCall::editValue(const Channel& channel, const std::string& channelName, const std::string& text, Value& out)
{
    const Value::Type storage = channelStorage(channel.def().type);
    // The type is checked before the zero byte, so a text that is no value of the channel reports
    // that first; object channels are always refused here.
    if (storage == Value::Type::Object || !Value::fromText(storage, text, out)) {
        reason = "not a value of channel " + channelName + ": " + text;
        return false;
    }
    if (!SceneFile::holdsText(text)) {
        reason = "a scene file cannot hold this value of channel " + channelName + ": it holds a zero byte";
        return false;
    }
    return true;
}

bool HostCall::usablePath(const std::string& path)
{
    if (!filewrite::holdsZeroByte(path))
        return true;
    reason = filewrite::pathWithZeroByteReason;
    return false;
}

std::string HostCall::localPath(const std::string& path) const
{
    std::string resolved;
    // When the alias cannot be resolved, the path comes back unchanged.
    return host.aliases().resolve(path, resolved) ? resolved : path;
}

bool ToTime(const std::string& text, double& out)
{
    return Arguments::toDouble(text, out) && std::isfinite(out);
}

bool HostCommands::isHostCommand(const std::string& name)
{
    // This is a prefix test only: "host.x" matches, "hostx" does not.
    return name.rfind("host.", 0) == 0;
}

ZtResult HostCommands::run(const zt::ParsedCommand& command, std::string& reason)
{
    for (const auto& h : handlers) {
        if (command.name != h.name)
            continue;
        // A new call for each line, so the arguments and the reason start empty; only state_ is
        // kept between lines.
        HostCall call{host_, printer_, {}, {}, &state_};
        // A bad argument returns here, before the handler and without settling, with the reason
        // from read.
        if (!call.args.read(command, h.takes, reason))
            return ZTRC_INVALIDARG;
        ZtResult rc = h.handler(call);
        // The reason is copied even on success, so it replaces whatever the caller held.
        reason = call.reason;
        // What the line changed (channels, time, items) is evaluated before the next.
        host_.evaluator().settle();
        return rc;
    }
    reason = "unknown host command " + command.name;
    return ZTRC_NOTFOUND;
}

} // namespace zolt::headless

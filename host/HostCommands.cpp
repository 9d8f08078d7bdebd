#include "HostCommands.h"

#include "HostCall.h"

#include <cmath>

#include "filewrite/FileWrite.h"
#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt::headless {

namespace {

const struct {
    const char* name;
    HostHandler handler;
} handlers[] = {
    {"host.scene.new", SceneNew},
    {"host.item.new", ItemNew},
    {"host.select", Select},
    {"host.select.add", SelectAdd},
    {"host.time.set", TimeSet},
    {"host.link", Link},
    {"host.channel.set", ChannelSet},
    {"host.channel.get", ChannelGet},
    {"host.channel.expect", ChannelExpect},
    {"host.answer", Answer},
    {"host.tree", Tree},
    {"host.form", Form},
    {"host.popup", Popup},
    {"host.expect.children", ExpectChildren},
    {"host.expect.file", ExpectFile},
    {"host.select.vmap", SelectVMap},
    {"host.channel.key", ChannelKey},
    {"host.channels", Channels},
    {"host.command", CommandInfo},
    {"host.alias", Alias},
    {"host.clip.image", ClipImage},
    {"host.form.run", FormRun},
    {"host.expect.message", ExpectMessage},
    {"host.expect.log", ExpectLog},
    {"host.scene.save", SceneSave},
    {"host.scene.load", SceneLoad},
    {"host.item.duplicate", ItemDuplicate},
    {"host.item.delete", ItemDelete},
};

} // namespace

Scene* HostCall::scene()
{
    Scene* current = host.currentScene();
    if (!current)
        reason = "no scene (run host.scene.new first)";
    return current;
}

Item* HostCall::item(const std::string& name)
{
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

bool ToTime(const std::string& text, double& out)
{
    return Arguments::toDouble(text, out) && std::isfinite(out);
}

bool HostCommands::isHostCommand(const std::string& name)
{
    return name.rfind("host.", 0) == 0;
}

ZtResult HostCommands::run(const zt::ParsedCommand& command, std::string& reason)
{
    for (const auto& h : handlers) {
        if (command.name != h.name)
            continue;
        HostCall call{host_, printer_, {}, {}, &state_};
        if (!call.args.read(command, reason))
            return ZTRC_INVALIDARG;
        ZtResult rc = h.handler(call);
        reason = call.reason;
        // What the line changed (channels, time, items) is evaluated before the next.
        host_.evaluator().settle();
        return rc;
    }
    reason = "unknown host command " + command.name;
    return ZTRC_NOTFOUND;
}

} // namespace zolt::headless

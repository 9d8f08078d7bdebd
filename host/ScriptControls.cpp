// host.select.vmap, host.channel.key, host.channels, host.command, host.alias,
// host.clip.image.

#include "HostCall.h"

#include <unistd.h>

#include <cstdlib>

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/core/StillImageFilter.h"
#include "zolt/server/ServerCommand.h"

namespace zolt::headless {

namespace {

std::string number(double value)
{
    return Value::real(value).text();
}

// One channel definition and its value: name, type (and value type of an object
// channel), internal, user name, limits, vector group, default.
std::string channelLine(Scene& scene, Item& item, int index)
{
    const Channel* channel = item.channel(index);
    const ChannelDef& def = channel->def();
    std::string text = "  " + def.name + " " + channelTypeName(def.type);
    if (def.type == ChannelType::Object)
        text += "(" + def.valueType + ")";
    if (def.internal)
        text += " internal";
    if (!def.userName.empty())
        text += " user:" + zt::Quote(def.userName);
    if (def.hasMin)
        text += " min:" + number(def.minimum);
    if (def.hasMax)
        text += " max:" + number(def.maximum);
    if (!def.vectorGroup.empty())
        text += " vector:" + def.vectorGroup + "/" + def.vectorMode + "/" + std::to_string(def.component);
    if (!def.defaultValue.isNone())
        text += " default:" + Printer::valueText(def.defaultValue);
    if (channel->isAnimated())
        text += " keyed";
    Value value;
    scene.readChannel(item, index, ChannelLayer::Edit, 0.0, value);
    return text + " = " + Printer::valueText(value);
}

} // namespace

// host.select.vmap [NAME]: selects a vertex map by name as the most recent of the
// "vmap" selection; with no name the vertex map selection is emptied.
ZtResult SelectVMap(HostCall& call)
{
    if (call.args.count() > 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.select.vmap [NAME]");
    Selection& selection = call.host.selection();
    if (call.args.count() == 0)
        selection.clear(Selection::VMapType);
    else
        selection.select(Selection::VMapType, makeRef<SelectionPacket>(Ref<Item>(), -1, call.args.at(0)));
    std::string text = "vmap selection";
    for (const SelectionPacket* p = selection.scan(Selection::VMapType, nullptr); p;
         p = selection.scan(Selection::VMapType, p))
        text += " " + zt::Quote(p->name());
    call.printer.line(text);
    return ZT_OK;
}

// host.channel.key ITEM CHANNEL TIME VALUE: sets an animation key; from then on the
// channel's value depends on the time.
ZtResult ChannelKey(HostCall& call)
{
    double time = 0.0;
    if (call.args.count() != 4 || !Arguments::toDouble(call.args.at(2), time))
        return call.fail(ZTRC_INVALIDARG, "usage: host.channel.key ITEM CHANNEL TIME VALUE");
    if (!ToTime(call.args.at(2), time))
        return call.fail(ZTRC_INVALIDARG, "a key needs a finite time, not " + call.args.at(2));
    Scene* scene = call.scene();
    Item* item = scene ? call.item(call.args.at(0)) : nullptr;
    if (!item)
        return ZTRC_NOTFOUND;
    const int index = item->channelIndex(call.args.at(1));
    const Channel* channel = item->channel(index);
    if (!channel)
        return call.fail(ZTRC_NOTFOUND, "item " + call.args.at(0) + " has no channel " + call.args.at(1));
    Value value;
    if (!call.editValue(*channel, call.args.at(1), call.args.at(3), value))
        return ZTRC_INVALIDARG;
    std::string why;
    ZtResult rc = scene->setChannelKey(*item, index, time, value, &why);
    if (ZtFailed(rc))
        call.reason = "the channel refused the key: " + why;
    return rc;
}

// host.channels ITEM: "channels ITEM", then one line per channel in the item's order:
// name, type, "internal", user name, limits, vector group/mode/component, default,
// "keyed" when animated, and "= VALUE" (the edit value at time 0).
ZtResult Channels(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.channels ITEM");
    Scene* scene = call.scene();
    Item* item = scene ? call.item(call.args.at(0)) : nullptr;
    if (!item)
        return ZTRC_NOTFOUND;
    call.printer.line("channels " + item->identity());
    for (int i = 0; i < item->channelCount(); ++i)
        call.printer.line(channelLine(*scene, *item, i));
    return ZT_OK;
}

// host.command COMMAND: what the host reads of a command: "command NAME flags:0x..
// button:TEXT" (button:(none) when it has none), one "  argument" line per argument
// with its type and flags, one "  notifier NAME ARGS" line per notifier. COMMAND is a
// command text, braced when it carries arguments (the button may show one).
ZtResult CommandInfo(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.command COMMAND");
    Ref<Command> command;
    ZtResult rc = call.host.commandService().newCommand(call.args.at(0), command);
    if (ZtFailed(rc))
        return call.fail(rc, "the command cannot be made: " + call.args.at(0));
    Ref<zt::ServerCommand> server = refCast<zt::ServerCommand>(command);
    std::string button;
    const bool hasButton = server && server->buttonName(button);
    call.printer.line("command " + command->name() + " flags:" + Printer::hex(command->commandFlags())
        + " button:" + (hasButton ? zt::Quote(button) : "(none)"));
    for (int i = 0; i < command->argumentCount(); ++i) {
        const CommandArgument* arg = command->argument(i);
        call.printer.line("  argument " + std::to_string(i) + " " + zt::Quote(arg->name) + " " + arg->type
            + " flags:" + Printer::hex(arg->flags));
    }
    if (server) {
        for (const auto& [name, args] : server->notifiers())
            call.printer.line("  notifier " + zt::Quote(name) + " " + zt::Quote(args));
    }
    return ZT_OK;
}

// host.alias NAME [FOLDER]: sets a path alias (NAME ends in ':', its only one: "host.alias
// keep: kdir"); with no folder the alias is removed, as when the kit folder is unknown. A
// name or folder with a zero byte is refused: the name starts the paths it serves, and no
// path holds one. An empty folder is refused: the alias would name the root folder.
ZtResult Alias(HostCall& call)
{
    if (call.args.count() < 1 || call.args.count() > 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.alias NAME [FOLDER]");
    const std::string& name = call.args.at(0);
    if (!call.usablePath(name))
        return ZTRC_INVALIDARG;
    // Also checked for a removal: "host.alias keep:kdir" (a blank missing) names no alias.
    if (!FileAliases::isName(name))
        return call.fail(ZTRC_INVALIDARG, "an alias name ends in ':', its only one");
    if (call.args.count() == 1) {
        call.host.aliases().remove(name);
        call.printer.line("alias " + zt::Quote(name) + " unset");
        return ZT_OK;
    }
    if (!call.usablePath(call.args.at(1)))
        return ZTRC_INVALIDARG;
    if (call.args.at(1).empty())
        return call.fail(ZTRC_INVALIDARG, "an alias's folder cannot be empty (it would name the root folder)");
    call.host.aliases().set(name, call.args.at(1));
    call.printer.line("alias " + zt::Quote(name) + " " + zt::Quote(call.args.at(1)));
    return ZT_OK;
}

// host.clip.image CLIP FILE: gives a still clip ("videoStill" or a sub-type) the image
// of an uncompressed Targa file (FILE may start with a path alias): a filter holding
// it becomes the clip's "imageStack". The clip keeps the file as a host keeps a still's
// file: with its alias, or as an absolute path, so that a scene file restores it. A file
// that cannot be read fails with its reason; a FILE with a zero byte is refused.
ZtResult ClipImage(HostCall& call)
{
    if (call.args.count() != 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.clip.image CLIP FILE");
    if (!call.usablePath(call.args.at(1)))
        return ZTRC_INVALIDARG;
    Scene* scene = call.scene();
    Item* clip = scene ? call.item(call.args.at(0)) : nullptr;
    if (!clip)
        return ZTRC_NOTFOUND;
    const int stack = clip->channelIndex("imageStack");
    if (!call.host.itemTypes().isA(clip->type(), call.host.itemTypes().lookup("videoStill")) || stack < 0)
        return call.fail(ZTRC_INVALIDARG, call.args.at(0) + " is no still clip");
    std::string file = call.args.at(1), resolved;
    if (!file.empty() && file[0] != '/' && !call.host.aliases().resolve(file, resolved)) {
        char* folder = ::getcwd(nullptr, 0);
        if (folder)
            file = std::string(folder) + "/" + file;
        std::free(folder);
    }
    ZtResult rc = ZT_OK;
    std::string reason;
    Ref<StillImageFilter> filter = StillImageFilter::fromFile(call.host.aliases(), file, rc, reason);
    if (ZtFailed(rc))
        return call.fail(rc, reason);
    rc = scene->writeChannel(*clip, stack, "edit", 0.0, Value::object(filter));
    if (ZtFailed(rc))
        return call.fail(rc, "the clip refused the image");
    call.printer.line("clip " + clip->identity() + " image " + std::to_string(filter->image()->Width()) + "x"
        + std::to_string(filter->image()->Height()));
    return ZT_OK;
}

} // namespace zolt::headless

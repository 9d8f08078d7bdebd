// channel.create, select.channel, channel.link and item.channel.

#include "BuiltinCommands.h"

#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt::Details {

namespace {

struct VectorMode {
    const char* name;
    std::vector<const char*> suffixes;
};

const std::vector<VectorMode>& vectorModes()
{
    static const std::vector<VectorMode> modes = {
        {"vecXY", {".X", ".Y"}},
        {"vecXYZ", {".X", ".Y", ".Z"}},
        {"vecRGB", {".R", ".G", ".B"}},
        {"vecRGBA", {".R", ".G", ".B", ".A"}},
    };
    return modes;
}

bool basicType(const std::string& t)
{
    return t == "integer" || t == "float" || t == "string" || t == "boolean";
}

// !channel.create NAME TYPE [MODE [FLAG]] [useMin:B min:N useMax:B max:N] [default:V]
//   item:ID [username:TEXT]
// Makes a scalar channel, or one channel per component of a vector mode. Channels the
// item already has stay as they are, values included. FLAG is accepted and not used.
// Texts no scene file can hold (a zero byte) are refused.
ZtResult channelCreate(FunctionCommand& cmd)
{
    enum { Name, Type, Mode, ModeFlag, UseMin, Min, UseMax, Max, Default, ItemArg, UserName };
    Item* item = cmd.itemArgument(ItemArg);
    if (!item || !item->scene())
        return ZTRC_INVALIDARG;
    std::string name = cmd.stringArgument(Name, "");
    std::string typeName = cmd.stringArgument(Type, "");
    std::string mode = cmd.stringArgument(Mode, "");
    if (name.empty() || !basicType(typeName))
        return ZTRC_INVALIDARG;
    // A channel whose texts no scene file can hold would make the scene unsavable for good.
    for (int text : {Name, UserName, Default}) {
        if (!SceneFile::holdsText(cmd.stringArgument(text, "")))
            return ZTRC_INVALIDARG;
    }

    ChannelDef def;
    def.type = channelTypeFromName(typeName);
    def.valueType = typeName;
    def.userName = cmd.stringArgument(UserName, "");
    if (cmd.intArgument(UseMin, 0) && cmd.isSet(Min)) {
        def.hasMin = true;
        def.minimum = cmd.floatArgument(Min, 0.0);
    }
    if (cmd.intArgument(UseMax, 0) && cmd.isSet(Max)) {
        def.hasMax = true;
        def.maximum = cmd.floatArgument(Max, 0.0);
    }
    if (cmd.isSet(Default)) {
        Value v;
        if (!Value::fromText(channelStorage(def.type), cmd.stringArgument(Default, ""), v))
            return ZTRC_INVALIDARG;
        def.defaultValue = v;
    }

    std::vector<const char*> suffixes = {""};
    if (!mode.empty()) {
        const VectorMode* found = nullptr;
        for (const VectorMode& m : vectorModes())
            found = mode == m.name ? &m : found;
        if (!found || (def.type != ChannelType::Integer && def.type != ChannelType::Float))
            return ZTRC_INVALIDARG;
        suffixes = found->suffixes;
        def.vectorGroup = name;
        def.vectorMode = mode;
    }

    Scene& scene = *item->scene();
    for (size_t i = 0; i < suffixes.size(); ++i) {
        ChannelDef c = def;
        c.name = name + suffixes[i];
        c.component = mode.empty() ? -1 : static_cast<int>(i);
        scene.addChannel(*item, std::move(c));
    }
    return ZT_OK;
}

// select.channel {ID:CHANNEL} set|add
ZtResult selectChannel(Host& host, FunctionCommand& cmd)
{
    std::string target = cmd.stringArgument(0, "");
    std::string mode = cmd.stringArgument(1, "set");
    if (mode != "set" && mode != "add")
        return ZTRC_INVALIDARG;
    size_t colon = target.find(':');
    if (colon == std::string::npos)
        return ZTRC_INVALIDARG;
    Scene* scene = host.currentScene();
    if (!scene)
        return ZTRC_NOSCENE;
    Item* item = scene->findItem(target.substr(0, colon));
    if (!item)
        return ZTRC_NOTFOUND;
    int index = item->channelIndex(target.substr(colon + 1));
    if (index < 0)
        return ZTRC_NOTFOUND;
    if (mode == "set")
        host.selection().clear(Selection::ChannelType);
    host.selection().select(Selection::ChannelType, makeRef<SelectionPacket>(Ref<Item>(item), index, ""));
    return ZT_OK;
}

// channel.link toggle: the first selected channel drives every other selected one; a
// link that already exists is removed instead. Every new link is checked first, so that a
// refused command changes nothing and says why.
ZtResult channelLink(Host& host, FunctionCommand& cmd)
{
    if (cmd.stringArgument(0, "") != "toggle") {
        cmd.setReason("channel.link takes the mode toggle");
        return ZTRC_INVALIDARG;
    }
    Selection& sel = host.selection();
    if (sel.count(Selection::ChannelType) < 2) {
        cmd.setReason("channel.link needs two selected channels or more: the driver first");
        return ZTRC_FAILED;
    }
    Ref<SelectionPacket> driver(sel.at(Selection::ChannelType, 0));
    Item* from = driver->item();
    if (!from->scene()) {
        cmd.setReason(from->identity() + " is in no scene");
        return ZTRC_FAILED;
    }
    Scene& scene = *from->scene();
    std::vector<Ref<SelectionPacket>> driven;
    for (int i = 1; i < sel.count(Selection::ChannelType); ++i)
        driven.emplace_back(sel.at(Selection::ChannelType, i));
    for (const auto& p : driven) {
        if (scene.channelsLinked(*from, driver->channel(), *p->item(), p->channel()))
            continue;
        std::string why;
        const ZtResult refused = scene.checkLink(*from, driver->channel(), *p->item(), p->channel(), &why);
        if (ZtFailed(refused)) {
            cmd.setReason(why);
            return refused;
        }
    }
    ZtResult result = ZT_OK;
    for (const auto& p : driven) {
        std::string why;
        ZtResult rc = scene.channelsLinked(*from, driver->channel(), *p->item(), p->channel())
            ? scene.unlinkChannels(*from, driver->channel(), *p->item(), p->channel())
            : scene.linkChannels(*from, driver->channel(), *p->item(), p->channel(), &why);
        if (ZtFailed(rc) && ZtSucceeded(result)) {
            result = rc;
            cmd.setReason(why);
        }
    }
    return result;
}

// The item of an item.channel command: its "item" argument, else the item selected last.
Item* targetItem(Host& host, FunctionCommand& cmd)
{
    if (Item* item = cmd.itemArgument(2))
        return item->scene() ? item : nullptr;
    if (cmd.isSet(2))
        return nullptr;
    SelectionPacket* p = host.selection().recent(Selection::ItemType);
    return p && p->item() && p->item()->scene() ? p->item() : nullptr;
}

// item.channel NAME VALUE item:ID sets a channel in the edit action at the current time;
// the scene refuses a value no scene file can hold (a text with a zero byte) or one a
// channel it drives cannot hold, and the command says why, as host.channel.set does.
ZtResult itemChannelSet(Host& host, FunctionCommand& cmd)
{
    Item* item = targetItem(host, cmd);
    if (!item || !cmd.isSet(1))
        return ZTRC_INVALIDARG;
    int index = item->channelIndex(cmd.stringArgument(0, ""));
    if (index < 0)
        return ZTRC_NOTFOUND;
    Value v;
    Value::Type storage = channelStorage(item->channel(index)->def().type);
    const std::string text = cmd.stringArgument(1, "");
    if (storage == Value::Type::Object || !Value::fromText(storage, text, v))
        return ZTRC_INVALIDARG;
    std::string why;
    const ZtResult rc = item->scene()->writeChannel(*item, index, "edit", host.selection().time(), v, &why);
    if (ZtFailed(rc))
        cmd.setReason("the channel refused the value: " + why);
    return rc;
}

// item.channel NAME ? item:ID answers the channel's value at the current time; for the
// name of a vector group, the value of each component.
ZtResult itemChannelQuery(Host& host, FunctionCommand& cmd, unsigned index, ValueArray& values)
{
    if (index != 1)
        return ZTRC_INVALIDARG;
    Item* item = targetItem(host, cmd);
    if (!item)
        return ZTRC_INVALIDARG;
    std::string name = cmd.stringArgument(0, "");
    std::vector<int> channels;
    int single = item->channelIndex(name);
    if (single >= 0)
        channels.push_back(single);
    else
        channels = item->vectorGroup(name);
    if (channels.empty())
        return ZTRC_NOTFOUND;
    for (int c : channels) {
        Value v;
        item->scene()->readChannel(*item, c, ChannelLayer::Evaluated, host.selection().time(), v);
        values.add(v);
    }
    return ZT_OK;
}

} // namespace

void registerChannelCommands(Host& host)
{
    addFunctionCommand(host, "channel.create",
        {{"name", "string"}, {"type", "string"}, {"mode", "string"}, {"modeFlag", "boolean"},
            {"useMin", "boolean"}, {"min", "float"}, {"useMax", "boolean"}, {"max", "float"},
            {"default", "string"}, {"item", "&item"}, {"username", "string"}},
        channelCreate);
    addFunctionCommand(host, "select.channel", {{"channel", "string"}, {"mode", "string"}},
        [&host](FunctionCommand& cmd) { return selectChannel(host, cmd); });
    addFunctionCommand(host, "channel.link", {{"mode", "string"}},
        [&host](FunctionCommand& cmd) { return channelLink(host, cmd); });
    addFunctionCommand(host, "item.channel", {{"name", "string"}, {"value", "string"}, {"item", "&item"}},
        [&host](FunctionCommand& cmd) { return itemChannelSet(host, cmd); },
        [&host](FunctionCommand& cmd, unsigned index, ValueArray& values) {
            return itemChannelQuery(host, cmd, index, values);
        });
}

} // namespace zolt::Details

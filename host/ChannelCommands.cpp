// host.channel.set, host.channel.get, host.channel.expect.

#include "HostCall.h"

#include <cmath>

#include "zolt/core/Host.h"

namespace zolt::headless {

namespace {

struct ChannelRef {
    Scene* scene = nullptr;
    Item* item = nullptr;
    int index = -1;
    const Channel* channel = nullptr;
};

// The item and channel named by the first two arguments.
bool findChannel(HostCall& call, ChannelRef& out)
{
    out.scene = call.scene();
    out.item = out.scene ? call.item(call.args.at(0)) : nullptr;
    if (!out.item)
        return false;
    out.index = out.item->channelIndex(call.args.at(1));
    out.channel = out.item->channel(out.index);
    if (!out.channel) {
        call.reason = "item " + call.args.at(0) + " has no channel " + call.args.at(1);
        return false;
    }
    return true;
}

// The time of a "time:" argument, else the current time.
bool timeArgument(HostCall& call, double& time)
{
    time = call.host.selection().time();
    if (call.args.has("time") && !ToTime(call.args.named("time", ""), time)) {
        call.reason = "time: needs a finite number";
        return false;
    }
    return true;
}

// The layer of a "layer:" argument: setup, edit (the default) or eval.
bool layerArgument(HostCall& call, ChannelLayer& layer)
{
    const std::string name = call.args.named("layer", "edit");
    if (name == "setup")
        layer = ChannelLayer::Setup;
    else if (name == "edit")
        layer = ChannelLayer::Edit;
    else if (name == "eval")
        layer = ChannelLayer::Evaluated;
    else {
        call.reason = "layer: is setup, edit or eval";
        return false;
    }
    return true;
}

// Reads the channel named by the line, in the layer and at the time it asks for.
ZtResult readNamedChannel(HostCall& call, ChannelRef& ref, Value& value)
{
    ChannelLayer layer = ChannelLayer::Edit;
    double time = 0.0;
    if (!layerArgument(call, layer) || !timeArgument(call, time))
        return ZTRC_INVALIDARG;
    if (!findChannel(call, ref))
        return ZTRC_NOTFOUND;
    ZtResult rc = ref.scene->readChannel(*ref.item, ref.index, layer, time, value);
    if (ZtFailed(rc))
        call.reason = "the channel cannot be read";
    return rc;
}

} // namespace

// host.channel.set ITEM CHANNEL VALUE [action:NAME] [time:SECONDS]: writes a value,
// read as the channel's type, in an action ("edit" by default) as a user edit would.
ZtResult ChannelSet(HostCall& call)
{
    if (call.args.count() != 3)
        return call.fail(ZTRC_INVALIDARG, "usage: host.channel.set ITEM CHANNEL VALUE [action:NAME] [time:SECONDS]");
    double time = 0.0;
    if (!timeArgument(call, time))
        return ZTRC_INVALIDARG;
    ChannelRef ref;
    if (!findChannel(call, ref))
        return ZTRC_NOTFOUND;
    Value value;
    if (!call.editValue(*ref.channel, call.args.at(1), call.args.at(2), value))
        return ZTRC_INVALIDARG;
    std::string why;
    ZtResult rc = ref.scene->writeChannel(*ref.item, ref.index, call.args.named("action", "edit"), time, value, &why);
    if (ZtFailed(rc))
        call.reason = "the channel refused the value: " + why;
    return rc;
}

// host.channel.get ITEM CHANNEL [layer:setup|edit|eval] [time:SECONDS]: prints
// "channel ITEM CHANNEL = VALUE".
ZtResult ChannelGet(HostCall& call)
{
    if (call.args.count() != 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.channel.get ITEM CHANNEL [layer:setup|edit|eval] [time:SECONDS]");
    ChannelRef ref;
    Value value;
    ZtResult rc = readNamedChannel(call, ref, value);
    if (ZtSucceeded(rc))
        call.printer.line("channel " + call.args.at(0) + " " + call.args.at(1) + " = " + Printer::valueText(value));
    return rc;
}

// host.channel.expect ITEM CHANNEL VALUE [layer:..] [time:..] [tolerance:X]: fails
// unless the channel holds the value (floats within the tolerance, 1e-6 by default;
// object channels expect "object" or "none").
ZtResult ChannelExpect(HostCall& call)
{
    if (call.args.count() != 3)
        return call.fail(ZTRC_INVALIDARG,
            "usage: host.channel.expect ITEM CHANNEL VALUE [layer:setup|edit|eval] [time:SECONDS] [tolerance:X]");
    double tolerance = 1e-6;
    if (call.args.has("tolerance") && !Arguments::toDouble(call.args.named("tolerance", ""), tolerance))
        return call.fail(ZTRC_INVALIDARG, "tolerance: needs a number");
    ChannelRef ref;
    Value actual;
    ZtResult rc = readNamedChannel(call, ref, actual);
    if (ZtFailed(rc))
        return rc;

    const std::string& text = call.args.at(2);
    const Value::Type storage = channelStorage(ref.channel->def().type);
    bool holds = false;
    if (storage == Value::Type::Object) {
        if (text != "object" && text != "none")
            return call.fail(ZTRC_INVALIDARG, "an object channel expects object or none");
        holds = (text == "object") == static_cast<bool>(actual.object());
    } else {
        Value expected;
        if (!Value::fromText(storage, text, expected))
            return call.fail(ZTRC_INVALIDARG, "not a value of channel " + call.args.at(1) + ": " + text);
        double want = 0.0, have = 0.0;
        if (storage == Value::Type::Float && expected.toFloat(want) && actual.toFloat(have))
            holds = std::fabs(have - want) <= tolerance;
        else
            holds = expected == actual;
    }
    if (!holds)
        return call.fail(ZTRC_FAILED, "channel " + call.args.at(0) + " " + call.args.at(1) + " is "
                                          + Printer::valueText(actual) + ", expected " + text);
    return ZT_OK;
}

} // namespace zolt::headless

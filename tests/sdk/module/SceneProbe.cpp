/*
 * Reads scenes from the test side: probeOf finds the probe value in an item's object channel,
 * probeText and setProbe use its Value interface, channelListing prints every item and channel as
 * comparable text, and hostLine runs one line through the headless host's commands and captures
 * the printout.
 */
#include "SceneProbe.h"

#include <sstream>

#include "HostCommands.h"
#include "zolt/server/Registration.h"
#include "zolt/server/Value.h"

namespace sceneprobe {

namespace {

IZtValue* probeOf(const zolt::Item& item, const std::string& channel)
{
    const zolt::Channel* c = item.channel(item.channelIndex(channel));
    // Reads the edit layer at time 0; a missing channel gives a null object, and an object not of
    // "test.ProbeValue" gives a null value, which both callers report as refusal.
    zolt::Ref<zolt::RefObject> object = c ? c->read(zolt::ChannelLayer::Edit, 0.0).object() : nullptr;
    zt::ServerObject* so = zt::Details::ServerOf("test.ProbeValue", object.get());
    return so ? so->Query<IZtValue>() : nullptr;
}

} // namespace

std::string probeText(const zolt::Item& item, const std::string& channel)
{
    IZtValue* value = probeOf(item, channel);
    // GetString refuses text that does not fit with its terminator, so a value of more than 511
    // bytes reads as "(none)".
    char text[1024] = {};
    return value && ZtSucceeded(value->GetString(text, sizeof text)) ? text : "(none)";
}

bool setProbe(const zolt::Item& item, const std::string& channel, const std::string& hex)
{
    IZtValue* value = probeOf(item, channel);
    return value && ZtSucceeded(value->SetString(hex.c_str()));
}

std::string channelListing(zolt::Host& host, zolt::Scene& scene)
{
    std::ostringstream out;
    for (int i = 0; i < scene.itemCount(); ++i) {
        const zolt::Item& item = *scene.item(i);
        out << item.identity() << " " << host.itemTypes().type(item.type())->name() << "\n";
        for (int c = 0; c < item.channelCount(); ++c) {
            const zolt::Channel& ch = *item.channel(c);
            const zolt::ChannelDef& d = ch.def();
            out << "  " << d.name << " " << d.valueType << " storage=" << d.storage << " user=" << d.userName
                << " internal=" << d.internal << " limits=" << d.hasMin << ":" << d.minimum << "/" << d.hasMax << ":"
                << d.maximum << " default=" << d.defaultValue.text() << " vector=" << d.vectorGroup << "/"
                << d.vectorMode << "/" << d.component << " = ";
            // Object channels print their probe text; the others print the setup and then the edit
            // value at time 0, followed by each key as time:value.
            if (d.type == zolt::ChannelType::Object)
                out << probeText(item, d.name);
            else
                out << ch.read(zolt::ChannelLayer::Setup, 0).text() << " / " << ch.read(zolt::ChannelLayer::Edit, 0).text();
            for (const auto& [t, v] : ch.keys())
                out << " key " << t << ":" << v.text();
            out << "\n";
        }
    }
    return out.str();
}

std::string hostLine(zolt::Host& host, const std::string& line, ZtResult* rc)
{
    std::ostringstream out;
    zolt::headless::Printer printer(out);
    zolt::headless::HostCommands commands(host, printer);
    zt::ParsedCommand parsed;
    std::string reason;
    ZtResult result = ZTRC_INVALIDARG;
    // A line that fails to parse keeps ZTRC_INVALIDARG with the parser's reason; any failed result
    // appends "failed: " and the reason to the output.
    if (zt::ParseCommand(line, parsed, &reason))
        result = commands.run(parsed, reason);
    if (rc)
        *rc = result;
    if (ZtFailed(result))
        out << "failed: " << reason << "\n";
    return out.str();
}

} // namespace sceneprobe

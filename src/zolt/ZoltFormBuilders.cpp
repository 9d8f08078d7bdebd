/*
 * Turns a graph's outputs and inputs into lines of the material's form: general commands, one
 * activation query per output, and tweak controls grouped by GUI group. Each input maps to a
 * control by its kind: image inputs pick a clip, comboboxes get a plug-in command, and numeric
 * inputs become one or more item.channel queries, grouped with "{ " and "} " when a value spans
 * several channels. formArgument decides for every archive text whether it can be written bare or
 * braced or must be quoted.
 */
#include "zolt/ZoltFormBuilders.h"

#include <cctype>
#include <map>

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/outputinstance.h>

#include "ParvexHelpers.h"
#include "ParvexRegistry.h"
#include "ParvexTweak.h"
#include "zolt/CommandText.h"

namespace {

// Input type codes of the engine, as far as the form tells them apart.
enum : std::int32_t {
    TypeFloat2 = 1,
    TypeFloat3 = 2,
    TypeFloat4 = 3,
    TypeInteger2 = 8,
    TypeInteger3 = 9,
    TypeInteger4 = 10,
};

std::string text(const Parvora::string& s)
{
    // Copied by size, so the text keeps every byte the engine string holds.
    return std::string(s.c_str(), s.size());
}

// "item.channel NAME ? item:ID", with an optional group prefix ("{ " or "} ").
std::string channelQuery(const std::string& prefix, const std::string& channel, const std::string& identity)
{
    // The channel goes through formArgument; the identity is appended as given.
    return prefix + "item.channel " + formArgument(channel, FormArgument::Word) + " ? item:" + identity;
}

bool hasInput(const Parvora::GraphInstance& graph, const char* identifier)
{
    return findInputByIdentifier(graph, identifier) != nullptr;
}

// The channel lines of a numerical, string or other non-image input, by control code
// (widget * 256 + type).
void channelLines(std::vector<std::string>& out, const std::string& channel, int widget, std::int32_t type,
    const std::string& id)
{
    using Parvora::GuiWidget_Color;
    using Parvora::GuiWidget_None;
    using Parvora::GuiWidget_Slider;
    const bool plainWidget = widget == GuiWidget_None || widget == GuiWidget_Slider;
    auto group = [&](std::initializer_list<const char*> suffixes) {
        size_t n = 0;
        for (const char* suffix : suffixes) {
            // The first suffix opens the group with "{ ", the last closes it with "} ", any
            // between get none; for {".X", ".Y"} on channel size this gives "{ item.channel size.X
            // ? item:ID" and "} item.channel size.Y ? item:ID".
            const char* prefix = n == 0 ? "{ " : n + 1 == suffixes.size() ? "} " : "";
            out.push_back(channelQuery(prefix, channel + suffix, id));
            ++n;
        }
    };
    // Only a plain or slider widget splits vectors into components; a colour widget keeps a
    // four-float value as the colour channel plus ".A", and any other pairing, such as a colour
    // widget on three floats, falls to one line.
    if (plainWidget && (type == TypeFloat2 || type == TypeInteger2))
        group({".X", ".Y"});
    else if (plainWidget && type == TypeInteger3)
        group({".X", ".Y", ".Z"});
    else if (plainWidget && type == TypeFloat3)
        group({".R", ".G", ".B"});
    else if (plainWidget && type == TypeFloat4)
        group({".R", ".G", ".B", ".A"});
    else if (widget == GuiWidget_Color && type == TypeFloat4)
        group({"", ".A"});
    else
        out.push_back(channelQuery("", channel, id));
}

// The lines of one input. System inputs ('$') are shown on the channel their tweak made
// (without the '$'), except the output size and the random seed, which the general lines
// show already; an input of four integers has no channel and no line.
std::vector<std::string> inputLines(const Parvora::InputInstanceBase& input, const std::string& id)
{
    const Parvora::InputDescBase& desc = input.mDesc;
    const std::string identifier = text(desc.mIdentifier);
    std::vector<std::string> out;
    if (desc.isImage()) {
        out.push_back(
            "parvex.clipselect {" + id + "} " + formArgument(stripTweakName(identifier), FormArgument::Braced) + " ?");
    } else if (desc.mGuiWidget == Parvora::GuiWidget_Combobox) {
        out.push_back("parvex.combobox {" + id + "} " + formArgument(identifier, FormArgument::Braced) + " "
            + formArgument(text(desc.mLabel), FormArgument::Braced) + " ?");
    } else if (desc.mType != TypeInteger4 && identifier != "$outputsize" && identifier != "$randomseed") {
        channelLines(out, tweakChannelName(identifier), desc.mGuiWidget, desc.mType, id);
    }
    return out;
}

} // namespace

std::string formArgument(const std::string& value, FormArgument form)
{
    bool plain = true;
    if (form == FormArgument::Word) {
        // A bare word must be non-empty and not "?", which would read as a queried argument; e.g.
        // "base color" fails on its space and is quoted.
        plain = !value.empty() && value != "?";
        for (char c : value)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$');
    } else {
        // Braced text may hold spaces but no '}' or backslash; "a b" becomes "{a b}", and an empty
        // text "{}".
        plain = value.find_first_of("}\\") == std::string::npos;
    }
    if (!plain)
        return zt::Quote(value);
    return form == FormArgument::Word ? value : "{" + value + "}";
}

int generalUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, std::string identity)
{
    // The identity is braced as given, not through formArgument.
    const std::string id = "{" + identity + "}";
    commands.push_back("parvex.reset " + id);
    commands.push_back("parvex.selectgraph " + id + " ?");
    commands.push_back("parvex.loadpreset " + id + " ?");
    commands.push_back("parvex.bake " + id);
    if (hasInput(*graph, "$outputsize"))
        commands.push_back("parvex.texturesize " + id + " ?");
    if (hasInput(*graph, "$randomseed"))
        commands.push_back(channelQuery("", "randomseed", identity));
    return 0;
}

int outputsUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, std::string identity)
{
    commands.push_back("- Outputs");
    for (const auto& output : graph->getOutputs())
        commands.push_back(
            "parvex.activate {" + identity + "} " + formArgument(text(output->mDesc.mIdentifier), FormArgument::Braced)
            + " ?");
    return 0;
}

int tweaksUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, const std::string& identity)
{
    commands.push_back("- Tweaks");
    std::vector<std::string> order;
    // A map alone would sort groups by name; order keeps them in the order the inputs first name
    // them.
    std::map<std::string, std::vector<std::string>> members;
    for (const auto& input : graph->getInputs()) {
        const std::string group = text(input->mDesc.mGuiGroup);
        auto found = members.find(group);
        if (found == members.end()) {
            order.push_back(group);
            found = members.emplace(group, std::vector<std::string>()).first;
        }
        for (std::string& line : inputLines(*input, identity))
            found->second.push_back(std::move(line));
    }
    // A group whose inputs show no line gets no caption either.
    for (const std::string& group : order) {
        // Every group in order was emplaced in members, so this lookup adds nothing; an unnamed
        // group with lines gets the caption "- ".
        const std::vector<std::string>& lines = members[group];
        if (lines.empty())
            continue;
        commands.push_back("- " + group);
        commands.insert(commands.end(), lines.begin(), lines.end());
    }
    return 0;
}

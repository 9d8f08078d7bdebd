/*
 * Parses a package description XML into the graphs of a PackageDesc. parseXml walks the graphs in
 * order, reading and committing each graph's outputs first, because parseInput looks outputs up by
 * uid to link inputs and outputs both ways. After that come the kept global inputs and the graph's
 * own inputs; group identifiers are replaced by labels, the inputs are committed and each output's
 * list of altering inputs is sorted. Presets are read last. Graphs without outputs are dropped.
 */
#include "descriptionxml.h"

#include <parvex/framework/packagedesc.h>

#include "guiwidgetnames.h"
#include "newobject.h"
#include "presetxml.h"
#include "valuetext.h"

#include <xmlguard/GuardedXml.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Parvora
{
namespace Details
{
namespace
{

// Global inputs that are given to every graph whose outputs they alter.
bool isKeptGlobalInput(const TiXmlElement* input)
{
    const char* identifier = input->Attribute("identifier");
    // An input with no identifier attribute is never kept.
    return identifier != nullptr &&
           (std::strcmp(identifier, "$time") == 0 || std::strcmp(identifier, "$normalformat") == 0);
}

// An integer attribute as QueryIntAttribute reads it, or fallback when it is absent or not an
// integer. Plain numerals, the usual case, are read without a formatted scan.
int intAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    const char* text = element->Attribute(name);
    if (text == nullptr)
        return fallback;
    int value = 0;
    // Text that readPlainNumeral does not accept falls back to TinyXML's own parse, which decides
    // success or failure.
    if (readPlainNumeral(text, std::strlen(text), value))
        return value;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

// Room to reserve for a "count" attribute: never more than the elements actually present, so that
// a count from the file cannot ask for unbounded memory.
std::size_t reservedCount(const TiXmlElement* parent, const char* childName, int extra)
{
    // An absent or unreadable count reads as -1 and reserves nothing.
    const int count = intAttribute(parent, "count", -1);
    if (count < 0)
        return 0;
    // extra adds room beyond the listed elements, e.g. count 3 with extra 2 reserves 5.
    const std::size_t wanted = static_cast<std::size_t>(count) + static_cast<std::size_t>(extra);
    // Small counts are reserved as they are; larger ones only as far as the elements go.
    constexpr std::size_t unchecked = 64;
    if (wanted <= unchecked)
        return wanted;
    // Counting stops at wanted, so the walk is bounded by the claimed count: count 1000 with 80
    // elements present reserves 80, and with 10 present reserves 64.
    std::size_t present = 0;
    for (const TiXmlElement* child = parent->FirstChildElement(childName); child != nullptr && present < wanted;
         child = child->NextSiblingElement(childName))
        ++present;
    return std::max(present, unchecked);
}

// Calls visit with each uid of an "alteroutputs" text, split at each ',' (a trailing comma adds no
// field; an empty field reads as 0).
template <class Visit>
void forEachUid(const char* text, Visit visit)
{
    if (text == nullptr)
        return;
    const char* field = text;
    while (*field != '\0')
    {
        // Each field is passed with its length rather than as a terminated string, so the text
        // after the comma is not read as part of it; e.g. "3,7" visits 3, then 7.
        const char* end = std::strchr(field, ',');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - field) : std::strlen(field);
        visit(checkedCast<unsigned int>(field, length));
        if (end == nullptr)
            break;
        field = end + 1;
    }
}

template <class T>
InputDescPtr makeNumerical(const TiXmlElement* element)
{
    // Wrapper through which the type switch in parseInput reaches the template defined below.
    return parseInputNumerical<T>(element);
}

} // namespace

void getStringAttribute(string& value, const TiXmlElement* element, const char* name)
{
    if (const char* text = element->Attribute(name))
        value = text;
}

bool parseOutput(const TiXmlElement* element, OutputDesc& output)
{
    output.mUid = checkedCast<unsigned int>(element->Attribute("uid"));
    getStringAttribute(output.mIdentifier, element, "identifier");
    // format falls back to 0 when it is absent or not an integer.
    output.mFormat = intAttribute(element, "format", 0);
    output.mMipmaps = checkedCast<unsigned int>(element->Attribute("mipmaps"));
    getStringAttribute(output.mUserTag, element, "usertag");
    // Stays unknown unless the GUI's channel names one of the known uses, since parseChannel
    // leaves it alone otherwise.
    output.mChannelUse = ChannelUse_Unknown;
    if (const TiXmlElement* gui = element->FirstChildElement("outputgui"))
    {
        getStringAttribute(output.mLabel, gui, "label");
        getStringAttribute(output.mGuiVisibleIf, gui, "visibleif");
        parseChannel(output.mChannelUse, output.mChannelNames, gui);
    }
    return true;
}

void parseChannel(ChannelUse& channelUse, string& names, const TiXmlElement* element)
{
    // Only the first channel of the first channels element is read.
    const TiXmlElement* channels = element->FirstChildElement("channels");
    const TiXmlElement* channel = channels != nullptr ? channels->FirstChildElement("channel") : nullptr;
    if (channel == nullptr)
        return;
    // names keeps its previous text when the channel has no names attribute, and that text is
    // still matched below.
    getStringAttribute(names, channel, "names");
    const ChannelNameTable& table = getChannelNames();
    // The index of the exact, case-sensitive match becomes the ChannelUse, so the name table must
    // follow ChannelUse order.
    for (std::size_t use = 0; use < ChannelUse_Count; ++use)
    {
        if (names == table[use])
        {
            channelUse = static_cast<ChannelUse>(use);
            return;
        }
    }
}

template <class T>
InputDescPtr parseInputNumerical(const TiXmlElement* element)
{
    // The raw pointer is wrapped in InputDescPtr at once, so the object is owned before any
    // further parsing.
    InputDescNumerical<T>* numerical = newObject<InputDescNumerical<T>>();
    InputDescPtr input(numerical);
    numerical->mDefaultValue = checkedCast<T>(element->Attribute("default"));

    const TiXmlElement* gui = element->FirstChildElement("inputgui");
    // The widget is the first child element of inputgui, whatever its tag.
    const TiXmlElement* widget = gui != nullptr ? gui->FirstChildElement() : nullptr;
    if (widget != nullptr)
    {
        numerical->mMaxValue = checkedCast<T>(widget->Attribute("max"));
        numerical->mMinValue = checkedCast<T>(widget->Attribute("min"));
        for (const TiXmlElement* item = widget->FirstChildElement("guicomboboxitem"); item != nullptr;
             item = item->NextSiblingElement("guicomboboxitem"))
        {
            string text;
            getStringAttribute(text, item, "text");
            // Combo items keep document order, each value paired with its text; a missing text
            // attribute leaves the text empty.
            numerical->mGuiComboBoxItems.emplace_back(checkedCast<T>(item->Attribute("value")), std::move(text));
        }
        static const char* const labelNames[4] = {"label0", "label1", "label2", "label3"};
        for (std::size_t i = 0; i < 4; ++i)
        {
            const char* label = widget->Attribute(labelNames[i]);
            // The list grows only up to the highest non-empty label, so gaps stay empty: label0
            // and label2 set give three entries, the middle one empty.
            if (label != nullptr && *label != '\0')
            {
                numerical->mGuiLabels.resize(i + 1);
                numerical->mGuiLabels[i] = label;
            }
        }
    }
    return input;
}

InputDescPtr parseInput(const TiXmlElement* element, GraphDesc& graph)
{
    // An absent or unreadable type reads as -1; any type without a case below gives a null
    // pointer, which callers skip.
    const int type = intAttribute(element, "type", -1);

    InputDescPtr input;
    switch (type)
    {
    case InputType_Float:
        input = makeNumerical<float>(element);
        break;
    case InputType_Float2:
        input = makeNumerical<Math::Vector2<float>>(element);
        break;
    case InputType_Float3:
        input = makeNumerical<Math::Vector3<float>>(element);
        break;
    case InputType_Float4:
        input = makeNumerical<Math::Vector4<float>>(element);
        break;
    case InputType_Integer:
        input = makeNumerical<int>(element);
        break;
    case InputType_Integer2:
        input = makeNumerical<Math::Vector2<int>>(element);
        break;
    case InputType_Integer3:
        input = makeNumerical<Math::Vector3<int>>(element);
        break;
    case InputType_Integer4:
        input = makeNumerical<Math::Vector4<int>>(element);
        break;
    // Image inputs get their color, float and channel settings later, from the guiimage element.
    case InputType_Image:
        input.reset(newObject<InputDescImage>());
        break;
    case InputType_String:
    {
        InputDescString* text = newObject<InputDescString>();
        input.reset(text);
        getStringAttribute(text->mDefaultValue, element, "default");
        break;
    }
    default:
        return InputDescPtr();
    }

    // Fields common to all types are set after the switch, through the base pointer.
    input->mType = type;
    getStringAttribute(input->mIdentifier, element, "identifier");
    // A leading '$' marks a system input, e.g. "$time"; an empty identifier is not a system one.
    input->mIsSystem = !input->mIdentifier.empty() && input->mIdentifier[0] == '$';
    input->mUid = checkedCast<unsigned int>(element->Attribute("uid"));
    getStringAttribute(input->mUserTag, element, "usertag");

    // mUid must be read before this, as it is stored on the outputs. Each uid naming an output of
    // this graph links both ways, the output uid on the input and the input uid on the output.
    // Uids of outputs not in the graph are dropped, so a global input that alters none of this
    // graph's outputs ends up with an empty list.
    forEachUid(element->Attribute("alteroutputs"), [&graph, &input](std::uint32_t outputUid) {
        const std::size_t position = graph.findOutput(outputUid);
        if (position >= graph.mOutputs.size())
            return;
        input->mAlteredOutputUids.push_back(outputUid);
        graph.mOutputs[position].mAlteringInputUids.push_back(input->mUid);
    });
    // Sorted into uid order; a uid repeated in the text stays repeated.
    std::sort(input->mAlteredOutputUids.begin(), input->mAlteredOutputUids.end());

    if (const TiXmlElement* gui = element->FirstChildElement("inputgui"))
    {
        getStringAttribute(input->mLabel, gui, "label");
        getStringAttribute(input->mGuiVisibleIf, gui, "visibleif");
        // The whole inputgui element is kept as compact XML text on one line, with no indent and
        // no line breaks.
        TiXmlPrinter printer;
        printer.SetIndent("");
        printer.SetLineBreak("");
        gui->Accept(&printer);
        input->mGuiXml.assign(printer.CStr(), printer.Size());
        input->mGuiWidget = guiWidgetFromText(gui->Attribute("widget"));
        if (input->isImage())
        {
            if (const TiXmlElement* image = gui->FirstChildElement("guiimage"))
            {
                InputDescImage& imageInput = static_cast<InputDescImage&>(*input);
                const char* colorType = image->Attribute("colortype");
                const char* format = image->Attribute("format");
                // Any colortype other than "color", or none, gives a non-color image; likewise
                // only the format "float" sets float.
                imageInput.mIsColor = colorType != nullptr && std::strcmp(colorType, "color") == 0;
                imageInput.mIsFloat = format != nullptr && std::strcmp(format, "float") == 0;
                parseChannel(imageInput.mChannelUse, imageInput.mChannelNames, image);
            }
        }
        getStringAttribute(input->mGuiGroup, gui, "group");
        getStringAttribute(input->mGuiDescription, gui, "description");
    }
    else
    {
        // Without an inputgui element the identifier also serves as the label, and no widget is
        // set.
        input->mLabel = input->mIdentifier;
        input->mGuiWidget = GuiWidget_None;
    }
    return input;
}

} // namespace Details

bool PackageDesc::parseXml(const char* xml)
{
    using namespace Details;

    // Instances of the graphs read before keep reading them.
    retireGraphs();
    // Outside text: too deeply nested or malformed text is refused.
    TiXmlDocument document;
    if (!xmlguard::parse(document, xml).ok())
        return false;

    const TiXmlElement* root = document.FirstChildElement("pvxdescription");
    // The asmuid attribute is required; a description without it fails as a whole.
    if (root == nullptr || root->Attribute("asmuid") == nullptr)
        return false;
    mAsmUid = checkedCast<unsigned int>(root->Attribute("asmuid"));

    const TiXmlElement* graphs = root->FirstChildElement("graphs");
    // A missing graphs element refuses the description, but an empty one succeeds with no graphs.
    if (graphs == nullptr)
        return false;
    // reservedCount caps the reservation; graphs dropped later for lacking outputs only leave
    // unused room.
    mGraphs.reserve(reservedCount(graphs, "graph", 0));

    // Only the global inputs "$time" and "$normalformat" are given to graphs.
    vector<const TiXmlElement*> globalInputs;
    // Global inputs are gathered once here and parsed anew for each graph below, since parseInput
    // links them to that graph's outputs.
    const TiXmlElement* global = root->FirstChildElement("global");
    const TiXmlElement* globalInputsElement = global != nullptr ? global->FirstChildElement("inputs") : nullptr;
    if (globalInputsElement != nullptr)
    {
        for (const TiXmlElement* input = globalInputsElement->FirstChildElement("input"); input != nullptr;
             input = input->NextSiblingElement("input"))
        {
            if (isKeptGlobalInput(input))
                globalInputs.push_back(input);
        }
    }

    for (const TiXmlElement* graphElement = graphs->FirstChildElement("graph"); graphElement != nullptr;
         graphElement = graphElement->NextSiblingElement("graph"))
    {
        // The graph is added before it is filled so that parsing writes in place, and it is popped
        // again when it has no output.
        mGraphs.emplace_back();
        GraphDesc& graph = mGraphs.back();
        getStringAttribute(graph.mPkgUrl, graphElement, "pkgurl");
        getStringAttribute(graph.mLabel, graphElement, "label");
        getStringAttribute(graph.mDescription, graphElement, "description");
        getStringAttribute(graph.mCategory, graphElement, "category");
        getStringAttribute(graph.mKeywords, graphElement, "keywords");
        getStringAttribute(graph.mAuthor, graphElement, "author");
        getStringAttribute(graph.mAuthorUrl, graphElement, "authorurl");
        getStringAttribute(graph.mUserTag, graphElement, "usertag");
        graph.setParent(mCore);

        if (const TiXmlElement* outputs = graphElement->FirstChildElement("outputs"))
        {
            graph.mOutputs.reserve(reservedCount(outputs, "output", 0));
            for (const TiXmlElement* output = outputs->FirstChildElement("output"); output != nullptr;
                 output = output->NextSiblingElement("output"))
            {
                graph.mOutputs.emplace_back();
                parseOutput(output, graph.mOutputs.back());
            }
        }
        if (graph.mOutputs.empty())
        {
            mGraphs.pop_back();
            continue;
        }
        // Outputs are committed before any input is parsed; the input parsing below finds outputs
        // by uid through findOutput.
        graph.commitOutputs();

        // Each graph gets its own copy of each global input that alters one of its outputs.
        for (const TiXmlElement* globalInput : globalInputs)
        {
            // A global input that alters no output of this graph is left out, so each graph only
            // gets the global inputs that concern it.
            InputDescPtr input = parseInput(globalInput, graph);
            if (input && !input->mAlteredOutputUids.empty())
                graph.mInputs.push_back(std::move(input));
        }

        // GUI group labels by identifier; the first of a repeated identifier stays.
        map<string, string> groupLabels;
        const TiXmlElement* guiGroups = graphElement->FirstChildElement("guigroups");
        if (guiGroups != nullptr)
        {
            for (const TiXmlElement* group = guiGroups->FirstChildElement("guigroup"); group != nullptr;
                 group = group->NextSiblingElement("guigroup"))
            {
                string identifier;
                string label;
                getStringAttribute(identifier, group, "identifier");
                getStringAttribute(label, group, "label");
                groupLabels.emplace(std::move(identifier), std::move(label));
            }
        }

        if (const TiXmlElement* inputs = graphElement->FirstChildElement("inputs"))
        {
            // Two slots beyond the count, added to the global inputs already present; e.g. count
            // 10 with one global input reserves 1 + 12 = 13.
            graph.mInputs.reserve(graph.mInputs.size() + reservedCount(inputs, "input", 2));
            for (const TiXmlElement* inputElement = inputs->FirstChildElement("input"); inputElement != nullptr;
                 inputElement = inputElement->NextSiblingElement("input"))
            {
                InputDescPtr input = parseInput(inputElement, graph);
                if (!input)
                    continue;
                // An input that names no group has none, even when a group has an empty identifier.
                auto group = input->mGuiGroup.empty() ? groupLabels.end() : groupLabels.find(input->mGuiGroup);
                // A group identifier found in guigroups is replaced by its label and an unknown
                // one is cleared, so mGuiGroup ends up holding a label or nothing.
                if (group != groupLabels.end())
                    input->mGuiGroup = group->second;
                else
                    input->mGuiGroup.clear();
                graph.mInputs.push_back(std::move(input));
            }
        }

        graph.commitInputs();
        // The altering-input lists are sorted only now, after every input, global or own, has
        // added its uid.
        for (OutputDesc& output : graph.mOutputs)
            std::sort(output.mAlteringInputUids.begin(), output.mAlteringInputUids.end());

        // Presets are parsed last, once the graph's inputs exist, and get a pointer to the graph
        // itself.
        if (const TiXmlElement* presets = graphElement->FirstChildElement("pvxpresets"))
            Details::parsePresets(graph.mPresets, presets, &graph);
    }
    return true;
}

} // namespace Parvora

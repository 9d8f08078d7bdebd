/*
 * Parses a "pvxdescription" document into a PackageDescription and checks it, reporting each
 * problem at the element's line through XmlFileReader's fail. DescriptionReader keeps the package
 * being built and the set of uids seen, so outputs and inputs share one uid space. read walks the
 * graphs twice: first for their outputs, then, after the global inputs, for their inputs. Last, it
 * checks each input's "alteroutputs" against the outputs read. findInput and findOutput are the
 * lookups the recipe reader and assembly builder use afterwards.
 */
#include "PackageDescription.h"

#include "PackError.h"
#include "TextValues.h"
#include "XmlFileReader.h"
#include "pvx/format/PixelFormat.h"

#include <set>
#include <tinyxml.h>

namespace pvx::pack {

namespace {

// The only values accepted for an <inputgui> "widget" attribute.
const char* const kWidgets[] = {"slider", "angle", "color", "togglebutton", "combobox", "image"};

class DescriptionReader : private XmlFileReader
{
public:
    explicit DescriptionReader(const std::string& fileName) : XmlFileReader(fileName) { mPackage.fileName = fileName; }

    PackageDescription read(const std::string& xml);

private:
    // An absent attribute gives an empty string; when it is required, fail is called first, naming
    // the element.
    std::string attribute(const TiXmlElement* element, const char* name, bool required) const
    {
        const char* text = element->Attribute(name);
        if (!text && required)
            fail(element, std::string("<") + element->Value() + "> needs the attribute \"" + name + "\"");
        return text ? text : "";
    }

    // Required attribute parsed by parseUid: digits only, no sign or spaces, at most 4294967295.
    uint32_t uidAttribute(const TiXmlElement* element, const char* name) const
    {
        std::optional<uint32_t> uid = parseUid(attribute(element, name, true));
        if (!uid)
            fail(element, std::string("\"") + name + "\" is not an unsigned number");
        return *uid;
    }

    // mUids holds every uid claimed so far, outputs and inputs alike, so an input cannot reuse an
    // output's uid either.
    void claimUid(const TiXmlElement* element, uint32_t uid)
    {
        if (!mUids.insert(uid).second)
            fail(element, "uid " + std::to_string(uid) + " is used twice in the package");
    }

    void readOutput(const TiXmlElement* element, int graph);
    DescInput readInput(const TiXmlElement* element, int graph);

    PackageDescription mPackage;
    std::set<uint32_t> mUids;
};

void DescriptionReader::readOutput(const TiXmlElement* element, int graph)
{
    DescOutput output;
    output.uid = uidAttribute(element, "uid");
    claimUid(element, output.uid);
    output.identifier = attribute(element, "identifier", true);
    // Parsed as an unsigned number, so a negative format is refused by parseUid before
    // isSupportedFormat sees it.
    std::optional<uint32_t> format = parseUid(attribute(element, "format", true));
    if (!format || !format::isSupportedFormat(int32_t(*format)))
        fail(element, "output \"" + output.identifier + "\": format must be 0, 8, 12, 16 or 28");
    output.format = int32_t(*format);
    // Optional; without the attribute, mipmaps stays 0.
    if (element->Attribute("mipmaps"))
        output.mipmaps = uidAttribute(element, "mipmaps");
    output.graph = graph;
    output.line = element->Row();
    mPackage.outputs.push_back(output);
}

DescInput DescriptionReader::readInput(const TiXmlElement* element, int graph)
{
    DescInput input;
    input.graph = graph;
    input.line = element->Row();
    input.identifier = attribute(element, "identifier", true);
    input.uid = uidAttribute(element, "uid");
    claimUid(element, input.uid);
    std::optional<uint32_t> type = parseUid(attribute(element, "type", true));
    if (!type || !format::isValidInputType(*type))
        fail(element, "input \"" + input.identifier + "\": type must be 0 to 6 or 8 to 10");
    input.type = *type;

    std::string defaultText = attribute(element, "default", false);
    // Numeric types parse "default" only when it is present; otherwise defaultValue stays
    // default-constructed. A String input decodes its text, which is empty when absent, to code
    // points. Other types ignore "default".
    if (format::isNumericType(input.type) && element->Attribute("default"))
    {
        std::optional<format::InputValue> value = parseNumericValue(defaultText, input.type);
        if (!value)
            fail(element, "input \"" + input.identifier + "\": default \"" + defaultText + "\" needs " +
                              std::to_string(format::componentCount(input.type)) + " comma-separated " +
                              (format::isFloatType(input.type) ? "numbers" : "integers"));
        input.defaultValue = *value;
    }
    else if (input.type == uint32_t(format::InputType::String))
        input.defaultValue.text = decodeUtf8(defaultText);

    // An absent attribute reads as "", which parseUidList turns into an empty list.
    std::optional<std::vector<uint32_t>> altered = parseUidList(attribute(element, "alteroutputs", false));
    if (!altered)
        fail(element, "input \"" + input.identifier + "\": \"alteroutputs\" is not a list of uids");
    input.alteredOutputs = *altered;

    // Only the first <inputgui> is checked, and only when it has a "widget".
    if (const TiXmlElement* gui = element->FirstChildElement("inputgui"))
        if (const char* widget = gui->Attribute("widget"))
        {
            bool known = false;
            for (const char* name : kWidgets)
                known = known || std::string(widget) == name;
            if (!known)
                fail(gui, std::string("unknown widget \"") + widget + "\"");
        }
    return input;
}

PackageDescription DescriptionReader::read(const std::string& xml)
{
    TiXmlDocument document;
    const TiXmlElement* root = parseRoot(document, xml, "pvxdescription");
    mPackage.asmUid = uidAttribute(root, "asmuid");
    const TiXmlElement* graphs = root->FirstChildElement("graphs");
    if (!graphs)
        fail(root, "<pvxdescription> needs a <graphs> element");

    // Outputs first, so that the inputs' "alteroutputs" can be checked against them.
    int graphIndex = 0;
    // graphIndex counts from 0; it becomes each output's graph and, at the end, the number of
    // graphs.
    for (const TiXmlElement* graph = graphs->FirstChildElement("graph"); graph;
         graph = graph->NextSiblingElement("graph"), ++graphIndex)
    {
        const TiXmlElement* outputs = graph->FirstChildElement("outputs");
        if (!outputs || !outputs->FirstChildElement("output"))
            fail(graph, "a <graph> needs <outputs> with at least one <output>");
        for (const TiXmlElement* output = outputs->FirstChildElement("output"); output;
             output = output->NextSiblingElement("output"))
            readOutput(output, graphIndex);
    }
    if (graphIndex == 0)
        fail(graphs, "<graphs> holds no <graph>");
    mPackage.graphCount = size_t(graphIndex);

    if (const TiXmlElement* global = root->FirstChildElement("global"))
        if (const TiXmlElement* inputs = global->FirstChildElement("inputs"))
            for (const TiXmlElement* input = inputs->FirstChildElement("input"); input;
                 input = input->NextSiblingElement("input"))
            {
                // Graph -1 marks a global input. Its identifier is checked after readInput, so uid
                // and type errors are reported first.
                DescInput read = readInput(input, -1);
                if (read.identifier != "$time" && read.identifier != "$normalformat")
                    fail(input, "global inputs are \"$time\" and \"$normalformat\" only, not \"" + read.identifier + "\"");
                mPackage.inputs.push_back(read);
            }

    // Second pass over the same graphs, so graph inputs get the same indices as the outputs and
    // follow the global inputs in mPackage.inputs.
    graphIndex = 0;
    for (const TiXmlElement* graph = graphs->FirstChildElement("graph"); graph;
         graph = graph->NextSiblingElement("graph"), ++graphIndex)
    {
        if (const TiXmlElement* inputs = graph->FirstChildElement("inputs"))
            for (const TiXmlElement* input = inputs->FirstChildElement("input"); input;
                 input = input->NextSiblingElement("input"))
            {
                DescInput read = readInput(input, graphIndex);
                // findInput may return a global input of that identifier. Only a match in this
                // graph counts as a repeat, so a graph input may share a global one's identifier.
                if (mPackage.findInput(graphIndex, read.identifier) &&
                    mPackage.findInput(graphIndex, read.identifier)->graph == graphIndex)
                    fail(input, "input \"" + read.identifier + "\" appears twice in the graph");
                mPackage.inputs.push_back(read);
            }
    }

    // A graph input may alter only outputs of its own graph; a global input (graph -1) may alter
    // an output of any graph.
    for (const DescInput& input : mPackage.inputs)
        for (uint32_t uid : input.alteredOutputs)
        {
            const DescOutput* output = mPackage.findOutput(uid);
            if (!output || (input.graph >= 0 && output->graph != input.graph))
                throw PackError(mPackage.where(input.line) + ": input \"" + input.identifier + "\" alters " +
                                std::to_string(uid) + ", which is no output of its graph");
        }
    return mPackage;
}

} // namespace

// Returns the first input of this graph with the identifier at once; otherwise the last global one
// seen, or null. For example, graph 1 asking for "$time" with none of its own gets the global
// "$time".
const DescInput* PackageDescription::findInput(int graph, const std::string& identifier) const
{
    const DescInput* global = nullptr;
    for (const DescInput& input : inputs)
    {
        if (input.identifier != identifier)
            continue;
        if (input.graph == graph)
            return &input;
        if (input.graph < 0)
            global = &input;
    }
    return global;
}

// Returns the first output with that uid; claimUid keeps uids unique.
const DescOutput* PackageDescription::findOutput(uint32_t uid) const
{
    for (const DescOutput& output : outputs)
        if (output.uid == uid)
            return &output;
    return nullptr;
}

// A fresh reader per call, so mUids and mPackage start empty each time.
PackageDescription readDescription(const std::string& xml, const std::string& fileName)
{
    return DescriptionReader(fileName).read(xml);
}

} // namespace pvx::pack

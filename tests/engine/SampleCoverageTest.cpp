// The sample archives together exercise every kind of input, widget, GUI feature, system
// input, output channel use and output format that a material can carry, and one archive
// holds two graphs. The check reads the description XML as the archives deliver it.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tinyxml.h>

using namespace pvxtest;

namespace {

// What the descriptions of all samples use, gathered element by element.
struct Coverage
{
    // An input whose type attribute is absent or not an integer is recorded as -1.
    std::set<int> inputTypes;
    std::set<std::string> widgets;
    std::set<std::string> graphInputs;  // identifiers of graph inputs
    std::set<std::string> globalInputs; // identifiers under <global>
    std::set<std::string> channelUses;  // "UNKNOWN" for an output without a channel
    std::set<int> formats;
    size_t comboBoxItems = 0;
    size_t groupedInputs = 0; // inputs whose group names a guigroup of their graph
    size_t visibilityConditions = 0;
    size_t presets = 0;
    // This is the largest count in any single archive, not a total over all archives.
    size_t mostGraphsInOneArchive = 0;
};

// Returns "" both for a null element and for an absent attribute, so callers need no null checks.
std::string text(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// Visits the children with this name in document order. A null parent visits nothing, which lets
// callers pass lookups that may fail straight in.
template <typename F> void forEach(const TiXmlElement* parent, const char* name, F&& f)
{
    for (const TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement(name))
        f(e);
}

// Global inputs are passed an empty group set, so they never count as grouped.
void gatherInput(const TiXmlElement* input, const std::set<std::string>& groups, Coverage& coverage)
{
    int type = -1;
    input->QueryIntAttribute("type", &type);
    coverage.inputTypes.insert(type);
    const TiXmlElement* gui = input->FirstChildElement("inputgui");
    // An input without an inputgui contributes only its type.
    if (!gui)
        return;
    // An absent widget attribute adds nothing to the set.
    if (gui->Attribute("widget"))
        coverage.widgets.insert(text(gui, "widget"));
    if (!text(gui, "visibleif").empty())
        ++coverage.visibilityConditions;
    if (groups.count(text(gui, "group")))
        ++coverage.groupedInputs;
    // Combo box items are counted among the children of the first child element of the inputgui.
    if (const TiXmlElement* first = gui->FirstChildElement())
        forEach(first, "guicomboboxitem", [&](const TiXmlElement*) { ++coverage.comboBoxItems; });
}

void gather(const std::string& xml, Coverage& coverage)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    // ASSERT returns only from gather, so a parse failure ends this archive's gathering and
    // records the failure, and the test goes on to the next archive.
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.FirstChildElement("pvxdescription");
    ASSERT_NE(root, nullptr);

    const TiXmlElement* global = root->FirstChildElement("global");
    forEach(global ? global->FirstChildElement("inputs") : nullptr, "input", [&](const TiXmlElement* input) {
        coverage.globalInputs.insert(text(input, "identifier"));
        gatherInput(input, {}, coverage);
    });

    // Graphs are counted per archive, so that two graphs in separate archives do not pass the
    // two-graph check.
    size_t graphs = 0;
    forEach(root->FirstChildElement("graphs"), "graph", [&](const TiXmlElement* graph) {
        ++graphs;
        // Guigroup identifiers are collected per graph, so an input counts as grouped only against
        // its own graph's groups.
        std::set<std::string> groups;
        forEach(graph->FirstChildElement("guigroups"), "guigroup",
                [&](const TiXmlElement* group) { groups.insert(text(group, "identifier")); });
        forEach(graph->FirstChildElement("outputs"), "output", [&](const TiXmlElement* output) {
            int format = -1;
            output->QueryIntAttribute("format", &format);
            coverage.formats.insert(format);
            const TiXmlElement* gui = output->FirstChildElement("outputgui");
            const TiXmlElement* channels = gui ? gui->FirstChildElement("channels") : nullptr;
            const TiXmlElement* channel = channels ? channels->FirstChildElement("channel") : nullptr;
            // Only the first channel's names are recorded. "UNKNOWN" stands for an output lacking
            // any of outputgui, channels or channel.
            coverage.channelUses.insert(channel ? text(channel, "names") : "UNKNOWN");
        });
        forEach(graph->FirstChildElement("inputs"), "input", [&](const TiXmlElement* input) {
            coverage.graphInputs.insert(text(input, "identifier"));
            gatherInput(input, groups, coverage);
        });
        forEach(graph->FirstChildElement("pvxpresets"), "pvxpreset", [&](const TiXmlElement*) { ++coverage.presets; });
    });
    coverage.mostGraphsInOneArchive = std::max(coverage.mostGraphsInOneArchive, graphs);
}

// Returns the items of wanted that are absent from present. Comparing the result with an empty set
// prints exactly the uncovered items when the check fails.
template <typename T> std::set<T> missing(const std::set<T>& wanted, const std::set<T>& present)
{
    std::set<T> result;
    for (const T& item : wanted)
        if (!present.count(item))
            result.insert(item);
    return result;
}

} // namespace

TEST(SampleCoverage, TheSampleArchivesTogetherCoverEveryFeatureOfADescription)
{
    Coverage coverage;
    for (const char* name : {"bricks.pvxar", "showcase.pvxar"})
    {
        SCOPED_TRACE(name);
        OpenedArchive opened = openArchive(readFile(samplePath(name)));
        // A sample that the linker cannot open stops the test before its XML is gathered.
        ASSERT_EQ(opened.result, uint32_t(ParvexLinker_Success));
        gather(opened.xml, coverage);
    }

    // Type 7 is left out, matching the pack tool's accepted range of 0 to 6 and 8 to 10.
    EXPECT_EQ(missing<int>({0, 1, 2, 3, 4, 5, 6, 8, 9, 10}, coverage.inputTypes), std::set<int>{});
    EXPECT_EQ(missing<std::string>({"slider", "angle", "color", "togglebutton", "combobox", "image"}, coverage.widgets),
              std::set<std::string>{});
    EXPECT_EQ(missing<std::string>({"$outputsize", "$randomseed"}, coverage.graphInputs), std::set<std::string>{});
    // The reader keeps only these two global inputs, so they must sit under <global>.
    EXPECT_EQ(missing<std::string>({"$time", "$normalformat"}, coverage.globalInputs), std::set<std::string>{});
    // "UNKNOWN" is listed, so at least one output must have no channel.
    EXPECT_EQ(missing<std::string>({"baseColor", "normal", "roughness", "metallic", "height", "UNKNOWN"},
                                   coverage.channelUses),
              std::set<std::string>{});
    EXPECT_EQ(missing<int>({0, 8, 12, 16, 28}, coverage.formats), std::set<int>{});
    // At least two combo box items are needed across all samples.
    EXPECT_GE(coverage.comboBoxItems, 2u);
    EXPECT_GE(coverage.groupedInputs, 1u);
    EXPECT_GE(coverage.visibilityConditions, 1u);
    EXPECT_GE(coverage.presets, 1u);
    EXPECT_GE(coverage.mostGraphsInOneArchive, 2u);
}

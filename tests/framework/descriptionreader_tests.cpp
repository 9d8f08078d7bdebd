/*
 * Checks how PackageDesc reads a description XML document into graphs with their outputs, inputs,
 * GUI hints and presets, and how it refuses malformed, rootless or over-deep text. The helpers
 * document and graphWith build the XML: document wraps graphs and global inputs in a root with
 * asmuid 77, and graphWith gives one graph the outputs 0, 3 and 7, so alteroutputs lists can be
 * checked against known uids. Most tests are tables of cases, and each case parses into a fresh
 * PackageDesc so no result carries over. The DescriptionReader fixture runs every test on counting
 * callbacks and checks in TearDown that the reader freed every block.
 */
#include "countingtest.h"
#include "graphinputs.h"

#include <parvex/framework/package.h>

#include <xmlguard/GuardedXml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::inputIdentifiers;
using ParvoraTest::inputNamed;

// Adds only the end-of-test block check to CountingTest, labelled "reader" in the failure message.
class DescriptionReader : public ParvoraTest::CountingTest
{
protected:
    // TearDown runs after the test body has returned, so every PackageDesc a test made is already
    // destroyed and any block still live was lost by the reader.
    void TearDown() override { expectBlocksReturned("reader"); }
};

// A description document around the given graphs and global inputs.
std::string document(const std::string& graphs, const std::string& globalInputs = "")
{
    // With the default arguments the result is a root with asmuid 77, an empty global inputs list
    // and the given graphs; AFailedParseLeavesNoGraphsBehind checks that 77.
    return "<pvxdescription asmuid=\"77\"><global><inputs>" + globalInputs + "</inputs></global><graphs>" + graphs +
           "</graphs></pvxdescription>";
}

// One graph with outputs of uids 0, 3 and 7 and the given inputs.
std::string graphWith(const std::string& inputs, const std::string& label = "G", const std::string& extra = "")
{
    // The outputs 0, 3 and 7 are what alteroutputs uids are filtered against, and mOutputs[1] is
    // uid 3; extra lands after the inputs inside the graph, which is where tests put guigroups and
    // pvxpresets.
    return "<graph label=\"" + label +
           "\"><outputs><output uid=\"0\"/><output uid=\"3\"/><output uid=\"7\"/></outputs><inputs>" + inputs +
           "</inputs>" + extra + "</graph>";
}

// Copies the library vector into a std::vector so EXPECT_EQ can compare it against braced
// std::vector values and print both on failure.
std::vector<std::uint32_t> asStd(const vector<std::uint32_t>& uids)
{
    return std::vector<std::uint32_t>(uids.begin(), uids.end());
}

// Each case checks the parse result and the number of graphs kept. The count attribute never
// decides that number: negative, huge, too small or unreadable counts all give the real number of
// graph elements. A graph without any output is dropped without failing the parse.
TEST_F(DescriptionReader, DocumentLevelCasesDecideTheResultAndTheGraphCount)
{
    // One output is enough for a graph to be kept.
    const std::string oneGraph = "<graph label=\"A\"><outputs><output uid=\"1\"/></outputs></graph>";
    struct Case
    {
        const char* name;
        std::string xml;
        bool parsed;
        std::size_t graphs;
    };
    const Case cases[] = {
        {"malformed XML", "<pvxdescription asmuid=\"1\"><graphs>", false, 0},
        {"empty text", "", false, 0},
        {"other root", "<description asmuid=\"1\"><graphs>" + oneGraph + "</graphs></description>", false, 0},
        {"root not at the top", "<x><pvxdescription asmuid=\"1\"><graphs>" + oneGraph + "</graphs></pvxdescription></x>",
         false, 0},
        {"no asmuid", "<pvxdescription><graphs>" + oneGraph + "</graphs></pvxdescription>", false, 0},
        {"no graphs element", "<pvxdescription asmuid=\"1\"/>", false, 0},
        {"valid", document(oneGraph), true, 1},
        {"negative count", "<pvxdescription asmuid=\"1\"><graphs count=\"-3\">" + oneGraph + "</graphs></pvxdescription>",
         true, 1},
        {"huge count", "<pvxdescription asmuid=\"1\"><graphs count=\"2000000000\">" + oneGraph + "</graphs></pvxdescription>",
         true, 1},
        {"count below the graphs present",
         "<pvxdescription asmuid=\"1\"><graphs count=\"1\">" + oneGraph + oneGraph + "</graphs></pvxdescription>", true, 2},
        {"unreadable count", "<pvxdescription asmuid=\"1\"><graphs count=\"many\">" + oneGraph + "</graphs></pvxdescription>",
         true, 1},
        {"graph without outputs element", document("<graph label=\"A\"/>"), true, 0},
        {"outputs without output", document("<graph label=\"A\"><outputs count=\"2\"/></graph>"), true, 0},
        {"graph without outputs dropped, next kept",
         document("<graph label=\"A\"><outputs/></graph><graph label=\"B\"><outputs><output uid=\"5\"/></outputs></graph>"),
         true, 1},
    };
    // A new package per case, so a graph kept by one case cannot be counted in the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackageDesc package;
        EXPECT_EQ(package.parseXml(c.xml.c_str()), c.parsed);
        EXPECT_EQ(package.mGraphs.size(), c.graphs);
    }
    PackageDesc package;
    // A null text pointer is refused like empty text.
    EXPECT_FALSE(package.parseXml(nullptr));
}

// Nesting is measured with the <x> elements put inside the graph element, so the depth of the
// document is the levels argument.
TEST_F(DescriptionReader, DeeplyNestedDocumentsAreRefusedUnparsed)
{
    // pvxdescription, graphs and graph are three levels; the ignored elements below fill the rest.
    auto nested = [](std::size_t levels)
    {
        std::string xml = "<pvxdescription asmuid=\"1\"><graphs><graph><outputs><output uid=\"1\"/></outputs>";
        // Writes levels - 3 opening x elements; levels 5 gives two, at depths 4 and 5, so the
        // deepest element sits at depth levels.
        for (std::size_t i = 3; i < levels; ++i)
            xml += "<x>";
        for (std::size_t i = 3; i < levels; ++i)
            xml += "</x>";
        return xml + "</graph></graphs></pvxdescription>";
    };
    PackageDesc package;
    // Exactly MaxNesting levels are accepted and the graph is read.
    EXPECT_TRUE(package.parseXml(nested(xmlguard::MaxNesting).c_str()));
    EXPECT_EQ(package.mGraphs.size(), 1u);
    // One level more is refused, and the graph read by the previous call on the same package is
    // gone, so a refused parse clears earlier results.
    EXPECT_FALSE(package.parseXml(nested(xmlguard::MaxNesting + 1).c_str()));
    EXPECT_TRUE(package.mGraphs.empty());

    // Far deeper than a thread's stack allows TinyXML to go.
    std::string deep = "<pvxdescription asmuid=\"1\"><graphs>";
    // These elements are never closed, so the text is malformed as well; the check is that
    // parseXml returns false and the test process survives.
    for (int i = 0; i < 300000; ++i)
        deep += "<x>";
    EXPECT_FALSE(package.parseXml(deep.c_str()));
}

TEST_F(DescriptionReader, GraphAttributesAndAsmUidAreRead)
{
    PackageDesc package;
    // The asmuid 4294967295 is the largest 32-bit value, so it checks that the uid reads without
    // overflow; "&amp;" in the second label checks entity decoding.
    ASSERT_TRUE(package.parseXml(
        "<pvxdescription asmuid=\"4294967295\"><graphs><graph pkgurl=\"pkg://a\" label=\"L\" description=\"D\" "
        "category=\"C\" keywords=\"K\" author=\"A\" authorurl=\"U\" usertag=\"T\"><outputs><output uid=\"1\"/></outputs>"
        "</graph><graph label=\"B &amp; C\"><outputs><output uid=\"2\"/></outputs></graph></graphs></pvxdescription>"));
    EXPECT_EQ(package.mAsmUid, 4294967295u);
    ASSERT_EQ(package.mGraphs.size(), 2u);
    const GraphDesc& graph = package.mGraphs[0];
    // Pairs each of the eight GraphDesc string members with the attribute text it must hold, so
    // one loop checks them all.
    const std::vector<std::pair<const string*, const char*>> fields = {
        {&graph.mPkgUrl, "pkg://a"}, {&graph.mLabel, "L"},   {&graph.mDescription, "D"}, {&graph.mCategory, "C"},
        {&graph.mKeywords, "K"},     {&graph.mAuthor, "A"},  {&graph.mAuthorUrl, "U"},   {&graph.mUserTag, "T"}};
    for (const auto& field : fields)
        EXPECT_EQ(*field.first, std::string(field.second));
    EXPECT_EQ(package.mGraphs[1].mLabel, std::string("B & C"));
    // An attribute that is not there leaves its member empty.
    EXPECT_TRUE(package.mGraphs[1].mPkgUrl.empty());
    // Every graph points back at the package's mCore.
    for (const GraphDesc& each : package.mGraphs)
        EXPECT_EQ(each.mParent, package.mCore.get());
}

TEST_F(DescriptionReader, OutputsTakeTheirAttributesAndExactChannelNames)
{
    PackageDesc package;
    // Only the first channel under outputgui counts, and its names must match a table entry
    // exactly: "basecolor" and the list "baseColor,normal" match nothing. Channels directly under
    // output (uid 14) are not read. Uid 15 keeps "UNKNOWN" although its second channel names
    // normal. An unreadable format ("abc") reads as 0.
    ASSERT_TRUE(package.parseXml(document(
        "<graph><outputs>"
        "<output uid=\"10\" identifier=\"a\" format=\"28\" mipmaps=\"4\" usertag=\"t\">"
        "<outputgui label=\"A\" visibleif=\"x\"><channels><channel names=\"baseColor\"/></channels></outputgui></output>"
        "<output uid=\"11\" format=\"abc\"><outputgui><channels><channel names=\"basecolor\"/></channels></outputgui></output>"
        "<output uid=\"12\"><outputgui><channels><channel names=\"baseColor,normal\"/></channels></outputgui></output>"
        "<output uid=\"13\"><outputgui><channels/></outputgui></output>"
        "<output uid=\"14\"><channels><channel names=\"normal\"/></channels></output>"
        "<output uid=\"15\"><outputgui><channels><channel names=\"UNKNOWN\"/><channel names=\"normal\"/></channels></outputgui></output>"
        "</outputs></graph>").c_str()));
    const vector<OutputDesc>& outputs = package.mGraphs.at(0).mOutputs;
    ASSERT_EQ(outputs.size(), 6u);
    EXPECT_EQ(outputs[0].mIdentifier, std::string("a"));
    EXPECT_EQ(outputs[0].mFormat, 28);
    EXPECT_EQ(outputs[0].mMipmaps, 4u);
    EXPECT_EQ(outputs[0].mUserTag, std::string("t"));
    EXPECT_EQ(outputs[0].mLabel, std::string("A"));
    EXPECT_EQ(outputs[0].mGuiVisibleIf, std::string("x"));
    // parseXml alone applies no output options, so nothing is marked overridden.
    EXPECT_FALSE(outputs[0].mFormatOverridden);

    struct Expectation
    {
        int format;
        ChannelUse use;
        const char* names;
    };
    // In the channel table 1 is baseColor and 29 is UNKNOWN, so every output but the first falls
    // to UNKNOWN; mChannelNames still keeps the first channel's text as written.
    const Expectation expected[] = {{28, 1, "baseColor"}, {0, 29, "basecolor"}, {0, 29, "baseColor,normal"},
                                    {0, 29, ""},         {0, 29, ""},          {0, 29, "UNKNOWN"}};
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Uids 10 to 15 come back in document order.
        EXPECT_EQ(outputs[i].mUid, 10u + i);
        EXPECT_EQ(outputs[i].mFormat, expected[i].format);
        EXPECT_EQ(outputs[i].mChannelUse, expected[i].use);
        EXPECT_EQ(outputs[i].mChannelNames, std::string(expected[i].names));
    }
}

// Types 0 to 4 and 8 to 10 give numerical inputs, 5 an image and 6 a string. Types 7, -1, 11,
// "abc" or no type at all drop the input. An unreadable type is dropped here and not read as 0,
// unlike an alteroutputs field.
TEST_F(DescriptionReader, InputTypesMakeTheMatchingKindOrAreSkipped)
{
    struct Case
    {
        const char* type;
        int code;
        const char* kind; // "numerical", "image", "string" or null when skipped
    };
    const Case cases[] = {
        {"0", 0, "numerical"},  {"1", 1, "numerical"}, {"2", 2, "numerical"}, {"3", 3, "numerical"},
        {"4", 4, "numerical"},  {"5", 5, "image"},     {"6", 6, "string"},    {"8", 8, "numerical"},
        {"9", 9, "numerical"},  {"10", 10, "numerical"}, {"7", 7, nullptr},   {"-1", -1, nullptr},
        {"11", 11, nullptr},    {"abc", 0, nullptr},   {nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type ? c.type : "(absent)");
        // For the absent case the attribute is left out entirely rather than written empty.
        const std::string typeAttribute = c.type ? std::string(" type=\"") + c.type + "\"" : "";
        PackageDesc package;
        // alteroutputs="3" ties the input to the graph's second output, which shows whether the
        // input left a trace there.
        ASSERT_TRUE(package.parseXml(
            document(graphWith("<input identifier=\"i\" uid=\"5\"" + typeAttribute + " alteroutputs=\"3\"/>")).c_str()));
        const GraphDesc& graph = package.mGraphs.at(0);
        if (c.kind == nullptr)
        {
            EXPECT_TRUE(graph.mInputs.empty());
            // A dropped input must also be absent from the altering list of output 3.
            EXPECT_TRUE(graph.mOutputs[1].mAlteringInputUids.empty());
            continue;
        }
        ASSERT_EQ(graph.mInputs.size(), 1u);
        const InputDescBase& input = *graph.mInputs[0];
        EXPECT_EQ(input.mType, c.code);
        EXPECT_EQ(input.isNumerical(), std::string(c.kind) == "numerical");
        EXPECT_EQ(input.isImage(), std::string(c.kind) == "image");
        EXPECT_EQ(input.isString(), std::string(c.kind) == "string");
        EXPECT_EQ(input.mUid, 5u);
        // Without an inputgui element the label is the identifier.
        EXPECT_EQ(input.mLabel, std::string("i"));
        EXPECT_EQ(input.mGuiWidget, GuiWidget_None);
        // The input's uid 5 is mirrored onto output 3, which is mOutputs[1] in graphWith.
        EXPECT_EQ(asStd(graph.mOutputs[1].mAlteringInputUids), std::vector<std::uint32_t>{5});
    }
}

TEST_F(DescriptionReader, AlteredOutputListsAreFilteredSortedAndMirroredOnTheOutputs)
{
    struct Case
    {
        const char* text;
        std::vector<std::uint32_t> altered;
    };
    // Only 0, 3 and 7 survive filtering because they are graphWith's outputs. An empty or
    // unreadable field becomes 0, which is a real output and so is kept.
    const Case cases[] = {
        {"3,,7", {0, 3, 7}},  // an empty field reads as 0
        {"7,3", {3, 7}},      // sorted
        {"3,", {3}},          // a trailing comma adds no field
        {"3,99,7", {3, 7}},   // uids of no output are dropped
        {"7,7", {7, 7}},      // duplicates stay
        {"", {}},
        {"x", {0}},           // an unreadable field reads as 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        PackageDesc package;
        // The second input, uid 41, alters output 7, so output 7 has two altering inputs, and 41
        // has to come before 42 for the list to be ascending.
        ASSERT_TRUE(package.parseXml(
            document(graphWith(std::string("<input identifier=\"i\" uid=\"42\" type=\"0\" alteroutputs=\"") + c.text +
                               "\"/><input identifier=\"j\" uid=\"41\" type=\"0\" alteroutputs=\"7\"/>"))
                .c_str()));
        const GraphDesc& graph = package.mGraphs.at(0);
        ASSERT_EQ(graph.mInputs.size(), 2u);
        EXPECT_EQ(asStd(graph.mInputs[0]->mAlteredOutputUids), c.altered);
        // The outputs list their altering inputs, sorted ascending.
        for (const OutputDesc& output : graph.mOutputs)
        {
            std::vector<std::uint32_t> expected;
            // Output u expects uid 42 as many times as u appears in the altered list. For "7,7"
            // output 7 expects {41, 42, 42}, and for "3,,7" output 0 expects {42}.
            expected.insert(expected.end(), std::count(c.altered.begin(), c.altered.end(), output.mUid), 42u);
            if (output.mUid == 7)
                expected.insert(expected.begin(), 41u);
            EXPECT_EQ(asStd(output.mAlteringInputUids), expected) << "output " << output.mUid;
        }
    }
}

TEST_F(DescriptionReader, GlobalInputsGoOnlyToTheGraphsTheyAlter)
{
    // $time alters only graph B's output 20, while $normalformat, $outputsize and "$time " (with a
    // trailing space) list the outputs of both graphs.
    const std::string globals =
        "<input identifier=\"$time\" uid=\"90\" type=\"0\" alteroutputs=\"20\"/>"
        "<input identifier=\"$normalformat\" uid=\"91\" type=\"4\" alteroutputs=\"10,20\">"
        "<inputgui group=\"raw\"/></input>"
        "<input identifier=\"$outputsize\" uid=\"92\" type=\"8\" alteroutputs=\"10,20\"/>"
        "<input identifier=\"$time \" uid=\"93\" type=\"0\" alteroutputs=\"10,20\"/>";
    // Graph B defines a guigroup "raw", the group that $normalformat names.
    const std::string graphs =
        "<graph label=\"A\"><outputs><output uid=\"10\"/></outputs><inputs>"
        "<input identifier=\"a\" uid=\"1\" type=\"0\"/></inputs></graph>"
        "<graph label=\"B\"><outputs><output uid=\"20\"/></outputs>"
        "<guigroups><guigroup identifier=\"raw\" label=\"Cooked\"/></guigroups><inputs>"
        "<input identifier=\"b\" uid=\"2\" type=\"0\"/></inputs></graph>";
    PackageDesc package;
    ASSERT_TRUE(package.parseXml(document(graphs, globals).c_str()));
    ASSERT_EQ(package.mGraphs.size(), 2u);
    // Global inputs come before each graph's own inputs, in document order. $outputsize and "$time
    // " reach neither graph even though they list outputs of both.
    EXPECT_EQ(inputIdentifiers(package.mGraphs[0]), (std::vector<std::string>{"$normalformat", "a"}));
    EXPECT_EQ(inputIdentifiers(package.mGraphs[1]), (std::vector<std::string>{"$time", "$normalformat", "b"}));
    // Each graph owns its own copy, and a global input keeps its group text as written.
    EXPECT_NE(package.mGraphs[0].mInputs[0].get(), package.mGraphs[1].mInputs[1].get());
    // Graph B's guigroup raw has the label Cooked, but the global input keeps "raw".
    EXPECT_EQ(package.mGraphs[1].mInputs[1]->mGuiGroup, std::string("raw"));
    // Graph A's copy of $normalformat lists only 10, so each copy's altered outputs are filtered
    // to its own graph.
    EXPECT_EQ(asStd(package.mGraphs[0].mInputs[0]->mAlteredOutputUids), std::vector<std::uint32_t>{10});
    // mIsSystem is set on $time, as it is on the $img input further down.
    EXPECT_TRUE(package.mGraphs[1].mInputs[0]->mIsSystem);
    // The index covers the global inputs too.
    EXPECT_EQ(package.mGraphs[1].findInput(90), 0u);
    EXPECT_EQ(package.mGraphs[1].findInput(2), 2u);
    EXPECT_EQ(package.mGraphs[1].findInput(92), 3u);
}

TEST_F(DescriptionReader, GroupLabelsReplaceGroupIdentifiers)
{
    // The groups come through graphWith's extra and so follow the inputs in the document, yet the
    // labels still resolve. The repeated g1 and the nameless guigroup test first-wins and missing
    // identifiers.
    const std::string groups = "<guigroups><guigroup identifier=\"g1\" label=\"First\"/>"
                               "<guigroup identifier=\"g1\" label=\"Second\"/><guigroup identifier=\"g2\" label=\"Two\"/>"
                               "<guigroup label=\"Nameless\"/></guigroups>";
    struct Case
    {
        const char* gui;
        const char* group;
    };
    const Case cases[] = {
        {"<inputgui group=\"g1\"/>", "First"}, // the first of a repeated identifier wins
        {"<inputgui group=\"g2\"/>", "Two"},
        {"<inputgui group=\"g3\"/>", ""},      // no such group
        {"<inputgui/>", ""},                   // no group, even with a nameless guigroup
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gui);
        PackageDesc package;
        ASSERT_TRUE(package.parseXml(
            document(graphWith(std::string("<input identifier=\"i\" uid=\"1\" type=\"0\">") + c.gui + "</input>", "G", groups))
                .c_str()));
        // An unknown or missing group gives an empty mGuiGroup, not the group identifier.
        EXPECT_EQ(package.mGraphs.at(0).mInputs.at(0)->mGuiGroup, std::string(c.group));
    }
}

TEST_F(DescriptionReader, WidgetTextsMatchExactly)
{
    // Widget texts are matched case-sensitively and without trimming, so "Slider" and "slider "
    // give GuiWidget_None.
    const std::pair<const char*, GuiWidget> cases[] = {
        {"slider", GuiWidget_Slider},   {"angle", GuiWidget_Angle},         {"color", GuiWidget_Color},
        {"togglebutton", GuiWidget_Togglebutton}, {"combobox", GuiWidget_Combobox}, {"image", GuiWidget_Image},
        {"Slider", GuiWidget_None},     {"", GuiWidget_None},               {"slider ", GuiWidget_None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        PackageDesc package;
        ASSERT_TRUE(package.parseXml(document(graphWith(std::string("<input identifier=\"i\" uid=\"1\" type=\"0\">"
                                                                    "<inputgui label=\"L\" widget=\"") +
                                                        c.first + "\"/></input>"))
                                         .c_str()));
        const InputDescBase& input = *package.mGraphs.at(0).mInputs.at(0);
        EXPECT_EQ(input.mGuiWidget, c.second);
        // With an inputgui element the label comes from its label attribute, not from the
        // identifier.
        EXPECT_EQ(input.mLabel, std::string("L"));
    }
}

TEST_F(DescriptionReader, NumericGuiElementsGiveLimitsItemsAndLabels)
{
    PackageDesc package;
    // Once inputgui has a child element, a limit not given there reads as 0. With no inputgui, or
    // an inputgui with no child, the limits stay 0 and 1: compare onlymin, onlymax and combo with
    // plain and nochild.
    ASSERT_TRUE(package.parseXml(document(graphWith(
        "<input identifier=\"plain\" uid=\"1\" type=\"2\" default=\"0.5,0.25,1\"/>"
        "<input identifier=\"combo\" uid=\"2\" type=\"4\" default=\"3\"><inputgui widget=\"combobox\"><guicombobox>"
        "<guicomboboxitem value=\"1\" text=\"One\"/><guicomboboxitem value=\"3\"/></guicombobox></inputgui></input>"
        "<input identifier=\"labels\" uid=\"3\" type=\"9\"><inputgui><guislider min=\"1,2,3\" max=\"4,5,6\" "
        "label0=\"X\" label1=\"\" label2=\"Z\"/></inputgui></input>"
        "<input identifier=\"onlymin\" uid=\"4\" type=\"0\"><inputgui><guislider min=\"0.5\"/></inputgui></input>"
        "<input identifier=\"onlymax\" uid=\"5\" type=\"0\"><inputgui><guislider max=\"7\"/></inputgui></input>"
        "<input identifier=\"nochild\" uid=\"6\" type=\"1\"><inputgui label=\"N\"/></input>"
        "<input identifier=\"partial\" uid=\"7\" type=\"3\" default=\"1,2\"/>"))
                                     .c_str()));
    const GraphDesc& graph = package.mGraphs.at(0);

    // The cast relies on type 2 giving a float Vector3, as the type table in
    // descriptions_tests.cpp shows.
    const auto& plain = static_cast<const InputDescNumerical<Math::Vector3<float>>&>(inputNamed(graph, "plain"));
    EXPECT_EQ(plain.mDefaultValue, Math::Vector3<float>(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(plain.mMinValue, Math::Vector3<float>(0, 0, 0));
    EXPECT_EQ(plain.mMaxValue, Math::Vector3<float>(1, 1, 1));
    EXPECT_TRUE(plain.mGuiLabels.empty());
    // Without an inputgui element no GUI XML is kept.
    EXPECT_TRUE(plain.mGuiXml.empty());

    const auto& combo = static_cast<const InputDescNumerical<int>&>(inputNamed(graph, "combo"));
    ASSERT_EQ(combo.mGuiComboBoxItems.size(), 2u);
    EXPECT_EQ(combo.mGuiComboBoxItems[0].first, 1);
    EXPECT_EQ(combo.mGuiComboBoxItems[0].second, std::string("One"));
    EXPECT_EQ(combo.mGuiComboBoxItems[1].first, 3);
    // A combobox item with no text keeps its value and an empty text.
    EXPECT_TRUE(combo.mGuiComboBoxItems[1].second.empty());
    EXPECT_EQ(combo.mMinValue, 0);
    EXPECT_EQ(combo.mMaxValue, 0);
    EXPECT_EQ(combo.mGuiWidget, GuiWidget_Combobox);

    const auto& labels = static_cast<const InputDescNumerical<Math::Vector3<int>>&>(inputNamed(graph, "labels"));
    ASSERT_EQ(labels.mGuiLabels.size(), 3u);
    EXPECT_EQ(labels.mGuiLabels[0], std::string("X"));
    // An empty label1 still takes position 1, so labels stay aligned with components.
    EXPECT_TRUE(labels.mGuiLabels[1].empty());
    EXPECT_EQ(labels.mGuiLabels[2], std::string("Z"));
    EXPECT_EQ(labels.mMinValue, Math::Vector3<int>(1, 2, 3));
    EXPECT_EQ(labels.mMaxValue, Math::Vector3<int>(4, 5, 6));

    const auto& onlyMin = static_cast<const InputDescNumerical<float>&>(inputNamed(graph, "onlymin"));
    EXPECT_EQ(onlyMin.mMinValue, 0.5f);
    EXPECT_EQ(onlyMin.mMaxValue, 0.0f);
    const auto& onlyMax = static_cast<const InputDescNumerical<float>&>(inputNamed(graph, "onlymax"));
    EXPECT_EQ(onlyMax.mMinValue, 0.0f);
    EXPECT_EQ(onlyMax.mMaxValue, 7.0f);

    // An inputgui without a child element leaves the limits at 0 and 1.
    const auto& noChild = static_cast<const InputDescNumerical<Math::Vector2<float>>&>(inputNamed(graph, "nochild"));
    EXPECT_EQ(noChild.mMaxValue, Math::Vector2<float>(1, 1));
    EXPECT_EQ(noChild.mLabel, std::string("N"));

    const auto& partial = static_cast<const InputDescNumerical<Math::Vector4<float>>&>(inputNamed(graph, "partial"));
    // Attributes are read leniently: missing components read as 0.
    EXPECT_EQ(partial.mDefaultValue, Math::Vector4<float>(1, 2, 0, 0));
}

TEST_F(DescriptionReader, InputGuiIsKeptAsCompactXmlAndImageHintsAreRead)
{
    PackageDesc package;
    // The line breaks and indentation between elements are dropped from the kept GUI XML.
    ASSERT_TRUE(package.parseXml(document(graphWith(
        "<input identifier=\"$img\" uid=\"1\" type=\"5\" usertag=\"u\">\n"
        "  <inputgui label=\"Image\" widget=\"image\" visibleif=\"input.a &gt; 1\" group=\"g\" description=\"help\">\n"
        "    <guiimage colortype=\"color\" format=\"float\"><channels><channel names=\"normal\"/></channels></guiimage>\n"
        "  </inputgui>\n"
        "</input>"
        "<input identifier=\"gray\" uid=\"2\" type=\"5\"><inputgui><guiimage colortype=\"grayscale\" format=\"8bits\"/>"
        "</inputgui></input>"
        "<input identifier=\"bare\" uid=\"3\" type=\"5\"/>"
        "<input identifier=\"text\" uid=\"4\" type=\"6\" default=\"a &amp; b\"/>"
        "<input identifier=\"\" uid=\"5\" type=\"6\"/>"))
                                     .c_str()));
    const GraphDesc& graph = package.mGraphs.at(0);

    const auto& image = static_cast<const InputDescImage&>(inputNamed(graph, "$img"));
    EXPECT_TRUE(image.mIsSystem);
    EXPECT_EQ(image.mUserTag, std::string("u"));
    EXPECT_EQ(image.mLabel, std::string("Image"));
    // The visibleif attribute is stored decoded, while mGuiXml below keeps "&gt;" escaped.
    EXPECT_EQ(image.mGuiVisibleIf, std::string("input.a > 1"));
    EXPECT_EQ(image.mGuiGroup, std::string("")); // no guigroup of that identifier in the graph
    EXPECT_EQ(image.mGuiDescription, std::string("help"));
    EXPECT_EQ(image.mGuiWidget, GuiWidget_Image);
    EXPECT_TRUE(image.mIsColor);
    EXPECT_TRUE(image.mIsFloat);
    // 7 is normal in the channel table, read from the channel under guiimage.
    EXPECT_EQ(image.mChannelUse, 7);
    EXPECT_EQ(image.mChannelNames, std::string("normal"));
    // The kept XML is compact: no whitespace between elements, and the empty element written with
    // a space before "/>".
    EXPECT_EQ(image.mGuiXml,
              std::string("<inputgui label=\"Image\" widget=\"image\" visibleif=\"input.a &gt; 1\" group=\"g\" "
                          "description=\"help\"><guiimage colortype=\"color\" format=\"float\"><channels>"
                          "<channel names=\"normal\" /></channels></guiimage></inputgui>"));

    const auto& gray = static_cast<const InputDescImage&>(inputNamed(graph, "gray"));
    // "grayscale" clears mIsColor and "8bits" leaves mIsFloat false.
    EXPECT_FALSE(gray.mIsColor);
    EXPECT_FALSE(gray.mIsFloat);
    EXPECT_EQ(gray.mChannelUse, ChannelUse_Unknown);

    // An image input with no inputgui keeps the constructor defaults: colour, not float, channel
    // use unknown.
    const auto& bare = static_cast<const InputDescImage&>(inputNamed(graph, "bare"));
    EXPECT_TRUE(bare.mIsColor);
    EXPECT_FALSE(bare.mIsFloat);
    EXPECT_EQ(bare.mChannelUse, ChannelUse_Unknown);

    // The string default is stored with the entity decoded.
    EXPECT_EQ(static_cast<const InputDescString&>(inputNamed(graph, "text")).mDefaultValue, std::string("a & b"));
    // An empty identifier is not a system input.
    EXPECT_FALSE(inputNamed(graph, "").mIsSystem);
}

TEST_F(DescriptionReader, InputsCountNeverLimitsWhatIsRead)
{
    PackageDesc package;
    // The outputs count of 0 and inputs count of -1 are both ignored: every output and input
    // element is read.
    ASSERT_TRUE(package.parseXml(document("<graph><outputs count=\"0\"><output uid=\"1\"/><output uid=\"2\"/></outputs>"
                                          "<inputs count=\"-1\"><input identifier=\"a\" uid=\"1\" type=\"0\"/>"
                                          "<input identifier=\"b\" uid=\"2\" type=\"0\"/><input identifier=\"c\" uid=\"3\" "
                                          "type=\"0\"/></inputs></graph>")
                                     .c_str()));
    EXPECT_EQ(inputIdentifiers(package.mGraphs.at(0)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(package.mGraphs[0].mOutputs.size(), 2u);
}

TEST_F(DescriptionReader, EmbeddedPresetsAreReadWithTheGraph)
{
    PackageDesc package;
    // pvxpresets goes in through extra; its presetinput names uid 5, the graph's input i of type
    // 0.
    ASSERT_TRUE(package.parseXml(document(graphWith("<input identifier=\"i\" uid=\"5\" type=\"0\" alteroutputs=\"3\"/>",
                                                    "G",
                                                    "<pvxpresets><pvxpreset pkgurl=\"other\" label=\"P\">"
                                                    "<presetinput uid=\"5\" value=\"0.5\"/></pvxpreset>"
                                                    "<pvxpreset label=\"Q\"/></pvxpresets>"))
                                     .c_str()));
    const GraphDesc& graph = package.mGraphs.at(0);
    ASSERT_EQ(graph.mPresets.size(), 2u);
    EXPECT_EQ(graph.mPresets[0].mLabel, std::string("P"));
    ASSERT_EQ(graph.mPresets[0].mInputValues.size(), 1u);
    // Read with the graph at hand: the type and identifier come from the graph's input.
    EXPECT_EQ(graph.mPresets[0].mInputValues[0].mType, 0u);
    EXPECT_EQ(graph.mPresets[0].mInputValues[0].mIdentifier, std::string("i"));

    // Copies carry the presets.
    GraphDesc copy(graph);
    GraphDesc assigned;
    assigned = graph;
    EXPECT_EQ(copy.mPresets.size(), 2u);
    EXPECT_EQ(assigned.mPresets.size(), 2u);
    EXPECT_EQ(assigned.mPresets[1].mLabel, std::string("Q"));
}

TEST_F(DescriptionReader, FixFormatFollowsTheClassTables)
{
    struct Case
    {
        int format;
        std::uint32_t mask;
        int expected;
    };
    // Builds a mask with one bit per allowed class; bits({5, 10}) is 32 + 1024 = 1056. 2047 sets
    // bits 0 to 10.
    auto bits = [](std::initializer_list<int> classes)
    {
        std::uint32_t mask = 0;
        for (int c : classes)
            mask |= 1u << c;
        return mask;
    };
    const Case cases[] = {
        {28, bits({5, 10}), 76}, // class 3: 10 comes before 5
        {28, 2047, 28},          // the default mask changes nothing
        {4, bits({0}), 4},       // its own class allowed: unchanged, not made canonical
        {4, bits({6, 5}), 17},   // class 0: 6 first
        {8, bits({9, 10}), 64},  // class 0: 9 before 10
        {12, bits({3, 4}), 28},  // class 1: 3 before 4
        {20, bits({0, 6}), 0},   // class 2: 0 before 6
        {1, bits({10}), 76},     // class 4: 10 last
        {5, bits({4, 6}), 17},   // class 5: 6 first
        {13, bits({4, 5}), 9},   // class 6: 5 first
        {84, bits({2, 9}), 64},  // class 7: 9 first
        {92, bits({1}), 12},     // class 8: 1 near the end
        {72, bits({7, 2}), 80},  // class 9: 7 first
        {76, bits({5}), 9},      // class 10: 5 last
        {21, 0, 21},             // no class
        {25, 0, 25},             // no class
        {0, 0, 0},               // nothing allowed: unchanged
        {-1, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mask " << c.mask);
        int format = c.format;
        // fixFormat is static and rewrites format in place; a format that already fits the mask or
        // belongs to no class is left unchanged.
        PackageDesc::fixFormat(format, c.mask);
        EXPECT_EQ(format, c.expected);
    }
}

TEST_F(DescriptionReader, OutputOptionsApplyToEveryOutputWhenAPackageIsRead)
{
    const std::string xml = document("<graph><outputs><output uid=\"1\" format=\"28\" mipmaps=\"4\"/>"
                                     "<output uid=\"2\" format=\"12\" mipmaps=\"0\"/></outputs></graph>"
                                     "<graph><outputs><output uid=\"3\" format=\"76\"/></outputs></graph>");
    struct Case
    {
        std::uint32_t mask;
        int mipmapMode;
        int formats[3];
        std::uint32_t mipmaps[3];
        bool overridden[3];
    };
    // With bits 5 and 10, formats 28 and 12 become 76, while 76 itself stays and is not marked
    // overridden. Mode 1 sets every mipmap count to 0, mode 2 sets it to 1, and -5 behaves like 1.
    // mFormatOverridden is true only where a format or a mipmap count actually changed.
    const Case cases[] = {
        {2047, 0, {28, 12, 76}, {4, 0, 0}, {false, false, false}},
        {(1u << 5) | (1u << 10), 0, {76, 76, 76}, {4, 0, 0}, {true, true, false}},
        {2047, 1, {28, 12, 76}, {0, 0, 0}, {true, false, false}},
        {2047, 2, {28, 12, 76}, {1, 1, 1}, {true, true, true}},
        {2047, -5, {28, 12, 76}, {0, 0, 0}, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " mode " << c.mipmapMode);
        OutputOptions options;
        options.mAllowedFormats = c.mask;
        options.mMipmapMode = c.mipmapMode;
        // The constructor parses the XML and applies the options to every output of every graph.
        PackageDesc package("asm", 3, xml.c_str(), options);
        ASSERT_EQ(package.mGraphs.size(), 2u);
        const OutputDesc* outputs[3] = {&package.mGraphs[0].mOutputs[0], &package.mGraphs[0].mOutputs[1],
                                        &package.mGraphs[1].mOutputs[0]};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(outputs[i]->mFormat, c.formats[i]) << i;
            EXPECT_EQ(outputs[i]->mMipmaps, c.mipmaps[i]) << i;
            EXPECT_EQ(outputs[i]->mFormatOverridden, c.overridden[i]) << i;
        }
    }
}

TEST_F(DescriptionReader, AFailedParseLeavesNoGraphsBehind)
{
    // The constructor from an assembly and XML keeps both, and a document that fails keeps none.
    PackageDesc good("a\0b", 3, document(graphWith("")).c_str());
    EXPECT_TRUE(good.isValid());
    ASSERT_NE(good.getAssemblyData(), nullptr);
    EXPECT_EQ(*good.getAssemblyData(), std::string("a\0b", 3));
    // 77 is the asmuid that document() writes.
    EXPECT_EQ(good.mAsmUid, 77u);

    // The text ends inside the output list, so the parse fails.
    PackageDesc bad("a", 1, "<pvxdescription asmuid=\"1\"><graphs><graph><outputs><output uid=\"1\"/>");
    EXPECT_FALSE(bad.isValid());
    // The package keeps no graph from the partly read document.
    EXPECT_TRUE(bad.mGraphs.empty());

    // A null assembly and null XML give an invalid package.
    PackageDesc none(nullptr, 0, nullptr);
    EXPECT_FALSE(none.isValid());
}

} // namespace

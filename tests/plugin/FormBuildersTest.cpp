// The form builders on graphs written in the test: the control of each input type and
// widget, the gathering by GUI group, channel names of identifiers with dashes and
// commas, system inputs, the general lines by the system inputs a graph has, and archive
// texts that must stay one argument each.

#include "GraphFixture.h"
#include "zolt/CommandText.h"
#include "zolt/ZoltFormBuilders.h"

namespace {

using Strings = std::vector<std::string>;

// The identity handed to every builder call; the expected lines carry it in braces, as in
// "{Parvex001}", or after "item:".
const char* const kId = "Parvex001";

// One input of a described graph. type is the number written into the description, and widget and
// group are written only when non-empty. label defaults to "In Label", which the expected combo
// box lines rely on.
struct InputSpec {
    std::string identifier;
    int type;
    std::string widget; // "" for none
    std::string group;  // "" for none
    std::string label = "In Label";
};

// Gives one comma-separated zero per component: types 1 and 8 take two, 2 and 9 take three, 3 and
// 10 take four, and 6 takes a word. Every other type takes one number, so type 9 gets "0,0,0".
// describe never asks for type 5.
std::string defaultOf(int type)
{
    switch (type) {
    case 1: case 8: return "0,0";
    case 2: case 9: return "0,0,0";
    case 3: case 10: return "0,0,0,0";
    case 6: return "text";
    default: return "0";
    }
}

// Escapes only the double quote, the ampersand and the less-than sign, so a"b becomes a&quot;b;
// '>' and the apostrophe are copied unchanged.
std::string xmlText(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;")
            : std::string(1, c);
    return out;
}

// A description of one graph with the inputs (and output identifiers) given; every
// group named by an input is declared with that text as its label.
std::string describe(const std::vector<InputSpec>& inputs, const Strings& outputs = {"out"})
{
    // Each distinct group name is declared once, in the order the inputs first name it. declared
    // remembers the names already written, so two inputs of group "A" give one guigroup.
    std::string groups;
    Strings declared;
    for (const InputSpec& in : inputs)
        if (!in.group.empty() && std::find(declared.begin(), declared.end(), in.group) == declared.end()) {
            declared.push_back(in.group);
            groups += "<guigroup identifier=\"" + xmlText(in.group) + "\" label=\"" + xmlText(in.group) + "\"/>";
        }
    std::string xml = "<?xml version=\"1.0\"?><pvxdescription formatversion=\"1.1\" asmuid=\"5\"><graphs count=\"1\">"
                      "<graph pkgurl=\"pkg://tests/form\" label=\"Form\"><guigroups>" + groups + "</guigroups>";
    xml += "<outputs count=\"" + std::to_string(outputs.size()) + "\">";
    // Output uids run 1, 2, 3 in the order given, which is the graph order the outputs test
    // expects back.
    unsigned uid = 1;
    for (const std::string& out : outputs)
        xml += "<output uid=\"" + std::to_string(uid++) + "\" identifier=\"" + xmlText(out)
            + "\" format=\"0\" mipmaps=\"0\"><outputgui label=\"Out\"/></output>";
    xml += "</outputs><inputs count=\"" + std::to_string(inputs.size()) + "\">";
    // Input uids start at 100, which keeps them apart from the output uids for any list of fewer
    // than 99 outputs.
    uid = 100;
    for (const InputSpec& in : inputs) {
        xml += "<input identifier=\"" + xmlText(in.identifier) + "\" uid=\"" + std::to_string(uid++) + "\" type=\""
            + std::to_string(in.type) + "\"";
        // Type 5 inputs get no default attribute; every other type takes defaultOf's text.
        if (in.type != 5)
            xml += " default=\"" + defaultOf(in.type) + "\"";
        xml += "><inputgui label=\"" + xmlText(in.label) + "\"";
        if (!in.widget.empty())
            xml += " widget=\"" + in.widget + "\"";
        if (!in.group.empty())
            xml += " group=\"" + xmlText(in.group) + "\"";
        xml += "/></input>";
    }
    return xml + "</inputs></graph></graphs></pvxdescription>";
}

// Each helper describes a fresh graph and loads it over the previous one. It then runs one builder
// with kId, expects a return of 0 and hands back the lines the builder appended.
class FormBuildersTest : public GraphFixture {
protected:
    Strings tweaks(const std::vector<InputSpec>& inputs)
    {
        loadGraph(describe(inputs));
        Strings lines;
        EXPECT_EQ(tweaksUI(lines, graph.get(), kId), 0);
        return lines;
    }

    Strings general(const std::vector<InputSpec>& inputs)
    {
        loadGraph(describe(inputs));
        Strings lines;
        EXPECT_EQ(generalUI(lines, graph.get(), kId), 0);
        return lines;
    }

    // The lines of one channel query per suffix, the first opening and the last closing
    // a group when there are several.
    static Strings channels(const std::string& name, const Strings& suffixes)
    {
        Strings out;
        for (size_t i = 0; i < suffixes.size(); ++i) {
            // A single suffix takes no brace. With {".X", ".Y", ".Z"} the lines are "{
            // item.channel in.X ? item:Parvex001", "item.channel in.Y ? item:Parvex001" and "}
            // item.channel in.Z ? item:Parvex001".
            const char* prefix = suffixes.size() < 2 ? "" : i == 0 ? "{ " : i + 1 == suffixes.size() ? "} " : "";
            out.push_back(prefix + std::string("item.channel ") + name + suffixes[i] + " ? item:" + kId);
        }
        return out;
    }
};

// A form writes a text as a bare word or braced where that reads back as exactly the
// text, else quoted; every form reads back as the text.
TEST(FormArgument, EachTextReadsBackAsItWas)
{
    // Texts that cannot stay in the requested form come out quoted, with inner quotes and
    // backslashes escaped. For example, "?" asked as a word gives "\"?\"", and "two\\" asked
    // braced gives a quoted text with its backslash doubled.
    const struct {
        std::string text;
        FormArgument form;
        std::string written;
    } cases[] = {
        {"outputsize.X", FormArgument::Word, "outputsize.X"},
        {"$seed_2", FormArgument::Word, "$seed_2"},
        {"amount \"q\"", FormArgument::Word, "\"amount \\\"q\\\"\""},
        {"?", FormArgument::Word, "\"?\""},
        {"", FormArgument::Word, "\"\""},
        {"base color", FormArgument::Braced, "{base color}"},
        {"a {b \"q\"", FormArgument::Braced, "{a {b \"q\"}"},
        {"", FormArgument::Braced, "{}"},
        {"n}orm", FormArgument::Braced, "\"n}orm\""},
        {"two\\", FormArgument::Braced, "\"two\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The written form is checked exactly, then parsed behind a command name, where it must
        // give one argument equal to the text. A failed parse ends the loop, so the remaining
        // cases are not checked.
        const std::string written = formArgument(c.text, c.form);
        EXPECT_EQ(written, c.written);
        zt::ParsedCommand parsed;
        std::string error;
        ASSERT_TRUE(zt::ParseCommand("x.y " + written, parsed, &error)) << error;
        ASSERT_EQ(parsed.args.size(), 1u);
        EXPECT_EQ(parsed.args[0].value, c.text);
    }
}

} // namespace

TEST_F(FormBuildersTest, EachTypeAndWidgetGetsItsControl)
{
    const Strings one = channels("in", {""});
    const Strings xy = channels("in", {".X", ".Y"});
    const Strings rgb = channels("in", {".R", ".G", ".B"});
    // The combo box line braces the item, the identifier and the label; the clip selector line has
    // no label.
    const std::string combo = std::string("parvex.combobox {") + kId + "} {in} {In Label} ?";
    const std::string clip = std::string("parvex.clipselect {") + kId + "} {in} ?";
    struct Row {
        int type;
        const char* widget;
        Strings lines;
    };
    // Some widgets change the lines. Type 2 with "color" or "angle" gives one channel line, and
    // type 3 with "color" gives the bare channel plus ".A". "combobox" on types 4, 0 and 2 gives a
    // combo line, and type 5 gives a clip line with any widget or none.
    const Row rows[] = {
        {0, "", one}, {0, "slider", one}, {0, "angle", one}, {4, "togglebutton", one}, {6, "", one},
        {1, "", xy}, {1, "slider", xy}, {8, "", xy}, {8, "slider", xy},
        {9, "", channels("in", {".X", ".Y", ".Z"})}, {9, "slider", channels("in", {".X", ".Y", ".Z"})},
        {2, "", rgb}, {2, "slider", rgb},
        {3, "", channels("in", {".R", ".G", ".B", ".A"})}, {3, "slider", channels("in", {".R", ".G", ".B", ".A"})},
        {2, "color", one}, {2, "angle", one}, {3, "color", channels("in", {"", ".A"})},
        {1, "color", one}, {8, "color", one}, {9, "color", one}, {1, "togglebutton", one}, {3, "image", one},
        {4, "combobox", {combo}}, {0, "combobox", {combo}}, {2, "combobox", {combo}},
        {5, "image", {clip}}, {5, "combobox", {clip}}, {5, "", {clip}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.widget);
        // "- " is the caption of the unnamed group that the ungrouped input falls in, after the "-
        // Tweaks" header.
        Strings expected{"- Tweaks", "- "};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        EXPECT_EQ(tweaks({{"in", row.type, row.widget, ""}}), expected);
    }
    // Four integers have no channel: no line, and a group holding nothing else no caption.
    EXPECT_EQ(tweaks({{"in", 10, "", ""}}), Strings{"- Tweaks"});
    EXPECT_EQ(tweaks({}), Strings{"- Tweaks"});
}

TEST_F(FormBuildersTest, InputsAreGatheredByGroupInFirstNamedOrder)
{
    // The groups named are A, none, B, A, a, none. A's inputs are gathered at its first place and
    // the unnamed group comes second. "a" differs from "A", so it is a group of its own, last.
    const Strings lines = tweaks({{"a1", 0, "", "A"}, {"n1", 0, "", ""}, {"b1", 0, "", "B"}, {"a2", 0, "", "A"},
        {"c1", 0, "", "a"}, {"n2", 0, "", ""}});
    Strings expected{"- Tweaks", "- A"};
    for (const char* name : {"a1", "a2"})
        expected.push_back(channels(name, {""})[0]);
    expected.push_back("- ");
    for (const char* name : {"n1", "n2"})
        expected.push_back(channels(name, {""})[0]);
    expected.push_back("- B");
    expected.push_back(channels("b1", {""})[0]);
    expected.push_back("- a");
    expected.push_back(channels("c1", {""})[0]);
    EXPECT_EQ(lines, expected);
}

TEST_F(FormBuildersTest, ChannelNamesDropDashesAndCommasWhileTheComboBoxKeepsTheIdentifier)
{
    // The channel and clip names lose their dashes and commas: "base-color,1" gives basecolor1 and
    // "img-1,2" gives img12. The fifth field gives the combo box its label "Mode".
    const Strings lines = tweaks({{"base-color,1", 2, "", "G"}, {"img-1,2", 5, "image", "G"},
        {"mode-x,y", 4, "combobox", "G", "Mode"}});
    Strings expected{"- Tweaks", "- G"};
    for (const std::string& line : channels("basecolor1", {".R", ".G", ".B"}))
        expected.push_back(line);
    expected.push_back(std::string("parvex.clipselect {") + kId + "} {img12} ?");
    expected.push_back(std::string("parvex.combobox {") + kId + "} {mode-x,y} {Mode} ?");
    EXPECT_EQ(lines, expected);
}

TEST_F(FormBuildersTest, SystemInputsShowTheChannelsTheirTweaksMake)
{
    // The output size and the random seed are shown by the general lines; other system
    // inputs on the channel without the '$'; a system combo box by its identifier.
    const Strings lines = tweaks({{"$outputsize", 8, "slider", ""}, {"$randomseed", 4, "slider", ""},
        {"$time", 0, "slider", ""}, {"$normalformat", 4, "combobox", "", "Normal Format"}});
    // $outputsize and $randomseed add no line here, and $time becomes channel "time". The combo
    // box keeps "$normalformat" whole, with its label.
    EXPECT_EQ(lines, (Strings{"- Tweaks", "- ", channels("time", {""})[0],
                         std::string("parvex.combobox {") + kId + "} {$normalformat} {Normal Format} ?"}));
}

TEST_F(FormBuildersTest, GeneralLinesFollowTheSystemInputsOfTheGraph)
{
    const std::string id = std::string("{") + kId + "}";
    // Every graph gets these lines first, in this order, whatever its inputs.
    const Strings four{"parvex.reset " + id, "parvex.selectgraph " + id + " ?", "parvex.loadpreset " + id + " ?",
        "parvex.bake " + id};
    // The case with both system inputs lists the seed first, yet it expects the size line before
    // the seed line.
    const std::string size = "parvex.texturesize " + id + " ?";
    const std::string seed = channels("randomseed", {""})[0];
    struct Case {
        std::vector<InputSpec> inputs;
        Strings after;
    };
    const Case cases[] = {
        {{{"level", 0, "", ""}}, {}},
        {{{"$randomseed", 4, "", ""}}, {seed}},
        {{{"$outputsize", 8, "", ""}}, {size}},
        {{{"$randomseed", 4, "", ""}, {"$outputsize", 8, "", ""}}, {size, seed}},
        // Exact, case-sensitive identifiers only.
        {{{"$OutputSize", 8, "", ""}, {"$randomseed2", 4, "", ""}}, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        Strings expected = four;
        expected.insert(expected.end(), cases[i].after.begin(), cases[i].after.end());
        EXPECT_EQ(general(cases[i].inputs), expected);
    }
}

TEST_F(FormBuildersTest, OutputsAreListedInGraphOrderEachAsOneArgument)
{
    loadGraph(describe({}, {"basecolor", "n}orm{al item:X", "back\\slash", "two words"}));
    Strings lines;
    EXPECT_EQ(outputsUI(lines, graph.get(), kId), 0);
    const std::string prefix = std::string("parvex.activate {") + kId + "} ";
    // A plain or spaced identifier is braced. "n}orm{al item:X" and "back\\slash" are quoted, with
    // the backslash doubled.
    EXPECT_EQ(lines, (Strings{"- Outputs", prefix + "{basecolor} ?", prefix + "\"n}orm{al item:X\" ?",
                         prefix + "\"back\\\\slash\" ?", prefix + "{two words} ?"}));
    // lines[0] is the "- Outputs" caption. Line i names output i - 1 as the second of its three
    // parsed arguments.
    for (size_t i = 1; i < lines.size(); ++i) {
        zt::ParsedCommand parsed;
        ASSERT_TRUE(zt::ParseCommand(lines[i], parsed)) << lines[i];
        ASSERT_EQ(parsed.args.size(), 3u);
        EXPECT_EQ(parsed.args[1].value, graph->getOutputs()[i - 1]->mDesc.mIdentifier.c_str());
    }
}

TEST_F(FormBuildersTest, HostileLabelsAndChannelNamesStayOneArgument)
{
    // The label holds a closing brace and command text, and the test requires it to parse as one
    // argument.
    const std::string label = "Amount } item.delete {";
    const std::string longLabel(5000, 'w');
    const Strings lines = tweaks({{"mode", 4, "combobox", "", label}, {"{tint} color", 0, "", ""},
        {"wide", 4, "combobox", "", longLabel}});
    // The expected lines are "- Tweaks", "- ", then the mode combo box, the "{tint} color" channel
    // and the wide combo box, at indexes 2 to 4.
    ASSERT_EQ(lines.size(), 5u);
    zt::ParsedCommand combo;
    ASSERT_TRUE(zt::ParseCommand(lines[2], combo)) << lines[2];
    // Combo box arguments are the item, the identifier, the label and "?", so the label is the
    // third.
    ASSERT_EQ(combo.args.size(), 4u);
    EXPECT_EQ(combo.args[2].value, label);
    zt::ParsedCommand channel;
    ASSERT_TRUE(zt::ParseCommand(lines[3], channel)) << lines[3];
    // Channel query arguments are the name, "?" and "item:...". The braces and the space of the
    // identifier survive in the name.
    ASSERT_EQ(channel.args.size(), 3u);
    EXPECT_EQ(channel.args[0].value, "{tint} color");
    // No line is cut, however long.
    zt::ParsedCommand wide;
    ASSERT_TRUE(zt::ParseCommand(lines[4], wide));
    ASSERT_EQ(wide.args.size(), 4u);
    EXPECT_EQ(wide.args[2].value, longLabel);
}

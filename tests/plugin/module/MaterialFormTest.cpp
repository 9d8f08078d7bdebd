// The properties form a material item serves, as the host reads it: each sample graph and
// the hostile archive against a golden text, the form of an item without a material, the
// form-controls command that hands the selected material item to the host, and the graph
// set-up that showing another item's form runs.

#include <fstream>

#include "MaterialFixture.h"
#include "zolt/core/ValueArray.h"
#include "zolt/server/UIValueView.h"

namespace {

// A form line as the golden files hold it, one line each: line breaks written as \n, as
// the headless host's "host.form" prints them.
std::string escaped(const std::string& line)
{
    // Only line breaks change: "a\nb" becomes the four characters a, backslash, n, b. Every other
    // character, backslashes included, passes through unchanged.
    std::string out;
    for (char c : line)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::vector<std::string> golden(const std::string& name)
{
    // A missing golden file fails the check and yields an empty list, so the later comparison
    // fails too.
    std::ifstream in(std::string(PARVEX_FORMS_DIR) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::string> lines;
    // getline drops each '\n', so a trailing newline at the end of the file adds no empty entry.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class MaterialFormTest : public MaterialFixture {
protected:
    // Escaping each entry lets multi-line form entries compare line for line with the golden file.
    std::vector<std::string> escapedForm(const CZtUser_Item& item)
    {
        std::vector<std::string> out;
        for (const std::string& line : form(item))
            out.push_back(escaped(line));
        return out;
    }

    // The object the form-controls command hands out for argument index, or null.
    zolt::Ref<zolt::RefObject> formObject(unsigned index, ZtResult* rc)
    {
        zolt::Ref<zolt::RefObject> out;
        *rc = command("parvex.paramsAsFormControls")->uiValueHints(index, out);
        return out;
    }
};

} // namespace

TEST_F(MaterialFormTest, EachGraphShowsItsGoldenForm)
{
    struct Case {
        const char* archive;
        int graph; // -1: the first graph as loaded
        const char* golden;
    };
    const Case cases[] = {
        {"bricks.pvxar", -1, "bricks.form"},
        {"showcase.pvxar", -1, "showcase-noise-lab.form"},
        {"showcase.pvxar", 1, "showcase-signals.form"},
        {"hostile.pvxar", -1, "hostile.form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A fresh host for each case means the new item is again "Parvex001" (checked below), the
        // identity the golden texts name.
        TearDown();
        SetUp();
        // The hostile archive is kept with the test fixtures; the other archives are samples.
        const std::string path = std::string(c.archive) == "hostile.pvxar" ? fixture(c.archive) : sample(c.archive);
        CZtUser_Item item = loaded(path);
        ASSERT_EQ(item.GetIdentity(), "Parvex001");
        // Graph -1 keeps the graph the load chose; any other value switches to that graph before
        // the form is read.
        if (c.graph >= 0) {
            ASSERT_EQ(run("parvex.selectgraph Parvex001 " + std::to_string(c.graph)), ZT_OK);
        }
        EXPECT_EQ(escapedForm(item), golden(c.golden));
    }
}

TEST_F(MaterialFormTest, HostileFormLinesParseBackToTheArchiveTexts)
{
    CZtUser_Item item = loaded(fixture("hostile.pvxar"));
    // Output names with quotes, braces, the "item:" text, a real line break and a trailing
    // backslash; each must parse back unchanged.
    const std::vector<std::string> expected{"base \"color\"", "n}orm{al item:Render", "two\nlines\\"};
    std::vector<std::string> outputs;
    int comboBoxes = 0;
    for (const std::string& line : form(item)) {
        zt::ParsedCommand parsed;
        // Lines starting "- " are not commands and are skipped.
        if (line.rfind("- ", 0) == 0)
            continue;
        // A "{ " or "} " prefix is two characters; the rest of the line is parsed as a command.
        const std::string command = line.rfind("{ ", 0) == 0 || line.rfind("} ", 0) == 0 ? line.substr(2) : line;
        ASSERT_TRUE(zt::ParseCommand(command, parsed)) << line;
        if (parsed.name == "parvex.activate") {
            ASSERT_EQ(parsed.args.size(), 3u) << line;
            // The third argument is the "?" query, so the form asks for the output's state rather
            // than setting it.
            EXPECT_TRUE(parsed.args[2].query);
            outputs.push_back(parsed.args[1].value);
        }
        if (parsed.name == "parvex.combobox") {
            ASSERT_EQ(parsed.args.size(), 4u) << line;
            EXPECT_EQ(parsed.args[1].value, "pick} {x");
            EXPECT_EQ(parsed.args[2].value, "Pick } {x} \"q\" \\");
            ++comboBoxes;
        }
        if (parsed.name == "item.channel") {
            ASSERT_EQ(parsed.args.size(), 3u) << line;
            // A scalar channel, or a vector channel shown whole (its components exist).
            const std::string& channel = parsed.args[0].value;
            // A vector channel appears under its base name, so the ".R" component is accepted as
            // proof that it exists.
            EXPECT_TRUE(item.ChannelIndex(channel) >= 0 || item.ChannelIndex(channel + ".R") >= 0) << line;
            // The third argument must be the named "item:" argument.
            EXPECT_EQ(parsed.args[2].name, "item");
        }
    }
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(comboBoxes, 1);
}

TEST_F(MaterialFormTest, ItemWithoutARegisteredMaterialShowsTheLoadAndShadingModeLines)
{
    // Without a material, the path argument is the empty {}.
    const Strings twoLines = {"parvex.load {Parvex001} {}", "parvex.shadingmode {Parvex001} ?"};
    CZtUser_Item item = created();
    EXPECT_EQ(form(item), twoLines);
    // A key that the registry does not hold.
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(item));
    // Sets a key that the registry does not hold; the form must stay the same two lines.
    ASSERT_TRUE(write.Set(item, "pvxName", std::string("Parvex0010xdeadbeef")));
    EXPECT_EQ(form(item), twoLines);
}

TEST_F(MaterialFormTest, FormControlsHandOutTheFirstSelectedMaterialItem)
{
    CZtUser_Item first = loaded(sample("bricks.pvxar"));
    CZtUser_Item second = loaded(sample("showcase.pvxar"));
    CZtUser_Item shader = make("defaultShader");
    CZtUser_Item plain = make("advancedMaterial");
    struct Case {
        std::vector<CZtUser_Item> selection;
        const CZtUser_Item* expected; // null: no material item selected
    };
    // The first material item in selection order wins, and non-material items before it are
    // skipped. An empty selection, or one without a material item, gives no object.
    const Case cases[] = {
        {{first, second}, &first},
        {{second, first}, &second},
        {{shader, plain, second}, &second},
        {{shader, plain}, nullptr},
        {{}, nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        select(cases[i].selection);
        ZtResult rc = ZT_OK;
        zolt::Ref<zolt::RefObject> object = formObject(0, &rc);
        if (!cases[i].expected) {
            EXPECT_EQ(rc, ZTRC_FAILED);
            EXPECT_FALSE(object);
            continue;
        }
        ASSERT_EQ(rc, ZT_OK);
        ASSERT_TRUE(object);
        // The handed-out object is the selected item itself, compared by pointer.
        EXPECT_EQ(object.get(), static_cast<zolt::RefObject*>(cases[i].expected->raw()));
        zt::UIValueView view{object};
        EXPECT_EQ(view.flags(), 0x20u);
        // Through the hints, the form is the same as the one the item serves directly.
        EXPECT_EQ(view.formCommands(), form(*cases[i].expected));
    }
    // Only argument 0 has value hints.
    select({first});
    ZtResult rc = ZT_OK;
    EXPECT_FALSE(formObject(1, &rc));
    EXPECT_EQ(rc, ZTRC_FAILED);
}

TEST_F(MaterialFormTest, FormControlsRunAndQueryChangeNothing)
{
    CZtUser_Item item = loaded(sample("bricks.pvxar"));
    const Strings before = form(item);
    // Refresh and form are captured so the run below can be shown to leave both untouched.
    const double refresh = number(item, "Vdl.Refresh");
    zolt::Ref<zt::ServerCommand> cmd = command("parvex.paramsAsFormControls");
    zolt::Message why;
    EXPECT_TRUE(cmd->enabled(why));
    zolt::ValueArray values;
    EXPECT_EQ(host->commandService().query(*cmd, 0, values), ZT_OK);
    // The query succeeds but answers no values.
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(run("parvex.paramsAsFormControls"), ZT_OK);
    EXPECT_EQ(number(item, "Vdl.Refresh"), refresh);
    EXPECT_EQ(form(item), before);
}

TEST_F(MaterialFormTest, ShowingAnotherItemsFormSetsItsGraphUpOnce)
{
    CZtUser_Item first = loaded(sample("bricks.pvxar"));
    CZtUser_Item second = loaded(sample("showcase.pvxar"));
    ASSERT_EQ(run("parvex.selectgraph " + second.GetIdentity() + " 1"), ZT_OK);
    // The first read may set up the graph; the history is cleared after it, so the second read of
    // the same item must run no "parvex.selectgraph".
    form(first);
    host->commandService().clearHistory();
    form(first);
    EXPECT_EQ(runs("parvex.selectgraph"), 0);

    // The other item's form runs the graph set-up for its current graph, once.
    const Strings secondForm = form(second);
    EXPECT_EQ(runs("parvex.selectgraph"), 1);
    EXPECT_NE(std::find(secondForm.begin(), secondForm.end(), "parvex.activate {Parvex002} {ramp} ?"),
        secondForm.end());
    // The set-up kept graph 1 as second's current graph.
    EXPECT_EQ(queryValues("parvex.selectgraph Parvex002 ?"), Strings{"1"});
    // A second read of the same item does not repeat the set-up.
    form(second);
    EXPECT_EQ(runs("parvex.selectgraph"), 1);
}

TEST_F(MaterialFormTest, PanelFollowsTheSelectionAndEveryRefresh)
{
    CZtUser_Item bricks = loaded(sample("bricks.pvxar"));
    CZtUser_Item showcase = loaded(sample("showcase.pvxar"));
    // The panel asks the command again on each notifier and reads the form it hands out.
    auto panel = [&] {
        ZtResult rc = ZT_OK;
        zolt::Ref<zolt::RefObject> object = formObject(0, &rc);
        // A request with no object shows an empty panel.
        return object ? zt::UIValueView{object}.formCommands() : Strings{};
    };
    auto shows = [](const Strings& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    select({bricks});
    EXPECT_TRUE(shows(panel(), "parvex.activate {Parvex001} {basecolor} ?"));
    select({showcase});
    EXPECT_TRUE(shows(panel(), "parvex.activate {Parvex002} {noise} ?"));

    // A graph change writes a new refresh value; the next request shows the new graph.
    const double refresh = number(showcase, "Vdl.Refresh");
    ASSERT_EQ(run("parvex.selectgraph Parvex002 1"), ZT_OK);
    // The graph change must write a different refresh value; the next panel request then shows
    // graph 1's outputs and no longer graph 0's.
    EXPECT_NE(number(showcase, "Vdl.Refresh"), refresh);
    const Strings after = panel();
    EXPECT_TRUE(shows(after, "parvex.activate {Parvex002} {ramp} ?"));
    EXPECT_FALSE(shows(after, "parvex.activate {Parvex002} {noise} ?"));
}

TEST_F(MaterialFormTest, ResetWritesTheDefaultsAndAlwaysANewRefreshValue)
{
    CZtUser_Item item = loaded(sample("bricks.pvxar"));
    const double refresh = number(item, "Vdl.Refresh");
    ASSERT_EQ(run("parvex.reset Parvex001"), ZT_OK);
    // The refresh value changes even though nothing else differs from the defaults.
    EXPECT_NE(number(item, "Vdl.Refresh"), refresh);
    EXPECT_NEAR(number(item, "roughness"), 0.7, 1e-6);

    set(item, "roughness", 0.2);
    set(item, "tiling.X", 9);
    ASSERT_EQ(run("parvex.reset Parvex001"), ZT_OK);
    EXPECT_NEAR(number(item, "roughness"), 0.7, 1e-6);
    // Values the user changed come back to the archive's defaults: roughness 0.7 and tiling.X 4.
    EXPECT_EQ(number(item, "tiling.X"), 4.0);
    // An item without a material: only the refresh.
    CZtUser_Item empty = created();
    const double emptyRefresh = number(empty, "Vdl.Refresh");
    EXPECT_EQ(run("parvex.reset " + empty.GetIdentity()), ZT_OK);
    // An item without a material still gets a new refresh value and succeeds.
    EXPECT_NE(number(empty, "Vdl.Refresh"), emptyRefresh);
    // A name that matches no item: refused before the command runs.
    EXPECT_EQ(run("parvex.reset NoSuchItem001"), ZTRC_INVALIDARG);
}

TEST_F(MaterialFormTest, HostileOutputsComeBackWholeAfterAGraphSwitch)
{
    CZtUser_Item item = loaded(fixture("hostile.pvxar"));
    const Strings outputs{"base \"color\"", "n}orm{al item:Render", "two\nlines\\"};
    for (const std::string& output : outputs)
        ASSERT_EQ(run("parvex.activate Parvex001 " + zt::Quote(output)), ZT_OK) << output;
    const unsigned clips = count("ParvexOutput");
    const unsigned layers = count("imageMap");
    // One clip per activated output: three.
    ASSERT_EQ(clips, 3u);

    host->commandService().clearHistory();
    // Switching to graph 0 re-activates all three outputs, each exactly once.
    ASSERT_EQ(run("parvex.selectgraph Parvex001 0"), ZT_OK);
    EXPECT_EQ(runs("parvex.activate"), 3);
    for (const std::string& output : outputs) {
        EXPECT_EQ(number(item, "output_" + output), 1.0) << output;
        // Each output is still on and still records a layer rather than "--".
        EXPECT_NE(text(item, "outmap_" + output), "--") << output;
    }
    // The switch reuses the existing clips and layers; their counts stay the same.
    EXPECT_EQ(count("ParvexOutput"), clips);
    EXPECT_EQ(count("imageMap"), layers);
    EXPECT_EQ(host->userValues().find("x"), nullptr);
}

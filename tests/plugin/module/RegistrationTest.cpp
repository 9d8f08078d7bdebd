// The servers the module registers: names, kinds and order, each command's interfaces,
// arguments, flags, button name and item popups.

#include "ParvexModuleFixture.h"

namespace {

using Strings = std::vector<std::string>;

// One expected argument of a command: the name and type text the command reports for it, and its
// flag bits, compared as plain numbers with what the command's argument holds.
struct Arg {
    const char* name;
    const char* type;
    unsigned flags;
};

// The expected registration of one command. Its argument list is compared in order and must match
// the command's argument count exactly.
struct CommandRow {
    const char* name;
    bool attributes; // Attributes and AttributesUI beside Command
    std::vector<Arg> args;
    unsigned flags;
    const char* button; // the fixed button text, null for none or an argument's text
};

// The table lives in a function-local static that is built on the first call and kept for the
// whole run. The returned reference therefore stays valid across tests.
const std::vector<CommandRow>& commandTable()
{
    // "parvex.create" is the only row with attributes false, so it alone is expected to expose
    // just "Command". This matches its row in the registration test.
    static const std::vector<CommandRow> rows = {
        {"parvex.about", true, {}, 0x1000000u, "About Parvex..."},
        {"parvex.paramsAsFormControls", true, {{"tweaks", "string", 6}}, 0x1000000u, nullptr},
        {"parvex.create", false, {}, 0x6000000u, "Create Parvex"},
        {"parvex.load", true, {{"Parvex", "&item", 0}, {"Path", "string", 0}}, 0x6000000u, nullptr},
        {"parvex.reset", true, {{"Parvex", "&item", 0}}, 0x1000000u, "Reset Parvex"},
        {"parvex.loadpreset", true, {{"Parvex", "&item", 0}, {"preset", "integer", 2}}, 0x1000000u, "Parvex Presets"},
        {"parvex.selectgraph", true, {{"Parvex", "&item", 0}, {"graph", "integer", 2}}, 0x1000000u, "Select Graph"},
        {"parvex.activate", true,
            {{"Parvex", "&item", 0}, {"OutputName", "string", 0}, {"Activated", "boolean", 2}}, 0x6000000u, nullptr},
        {"parvex.texturesize", true, {{"Parvex", "&item", 0}, {"Value", "integer", 2}}, 0x6000000u, "Output Size"},
        {"parvex.clipselect", true,
            {{"Parvex", "&item", 0}, {"Image Input Name", "string", 0}, {"Clip", "&item", 2}}, 0x6000000u, nullptr},
        {"parvex.bake", true, {{"Parvex", "&item", 0}}, 0x1000000u, "Bake To Disk"},
        {"parvex.upgrade", true, {{"Parvex", "&item", 2}, {"Parent", "&item", 0}}, 0x1000000u, "Upgrade 701 Parvex"},
        {"parvex.switch", true, {{"engineType", "integer", 2}}, 0x1000000u, "Switch Parvex Engine"},
        {"parvex.shadingmode", true, {{"Parvex", "&item", 0}, {"shadingMode", "integer", 2}}, 0x6000000u,
            "Shading Mode"},
        {"parvex.combobox", true,
            {{"Parvex", "&item", 0}, {"TweakName", "string", 0}, {"TweakLabel", "string", 0},
                {"comboBoxIndex", "integer", 2}},
            0x1000000u, ""}, // always a button: its label, empty when none is given
    };
    return rows;
}

} // namespace

TEST_F(ParvexModuleFixture, ServersAreRegisteredInOrderWithTheirKinds)
{
    // Every server in registration order: its name, its interfaces, and whether it is a
    // host server, a spawner of the plug-in, or both (one factory under both names).
    struct Row {
        const char* name;
        Strings interfaces;
        bool server;
        bool spawner;
    };
    const Strings command{"Command", "Attributes", "AttributesUI"};
    const std::vector<Row> rows = {
        {"parvex.about", command, true, false},
        {"Parvex", {"Package", "StaticDesc", "SceneItemListener"}, true, false},
        {"ParvexItemModifier", {"EvalModifier", "TagDescription"}, true, false},
        {"ParvexMaterial", {"PackageInstance", "UIValueHints", "StaticDesc"}, true, true},
        {"vdl.ParvexImageFilter", {"ImageFilter", "StackFilter", "ImageFilterMetrics"}, false, true},
        {"ParvexOutput", {"Package", "StaticDesc"}, true, false},
        {"vdl.ParvexOutputItemInstance", {"PackageInstance", "VideoClipItem"}, false, true},
        {"Vdl.DataSrv", {"Value", "StreamIO"}, true, false},
        {"parvex.paramsAsFormControls", command, true, false},
        {"parvex.create", {"Command"}, true, false},
        {"parvex.load", command, true, false},
        {"parvex.reset", command, true, false},
        {"parvex.loadpreset", command, true, false},
        {"parvex.selectgraph", command, true, false},
        {"parvex.activate", command, true, false},
        {"parvex.texturesize", command, true, false},
        {"parvex.clipselect", command, true, false},
        {"parvex.bake", command, true, false},
        {"parvex.upgrade", command, true, false},
        {"parvex.switch", command, true, false},
        {"parvex.shadingmode", command, true, false},
        {"parvex.combobox", command, true, false},
    };
    zt::Module& m = module();
    Strings servers, spawners;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.server)
            servers.push_back(row.name);
        if (row.spawner)
            spawners.push_back(row.name);
        // Rows with server false exist only as spawners, so they are fetched through spawner(). A
        // row that is both is fetched through server(), and the check further down compares it
        // with spawner().
        zt::ServerFactory* factory = row.server ? m.server(row.name) : m.spawner(row.name);
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->InterfaceNames(), row.interfaces);
        // Only the two rows with server false are expected to report spawner-only. Every other row
        // must answer false, including "ParvexMaterial", which is both.
        EXPECT_EQ(m.isSpawnerOnly(row.name), !row.server);
        if (row.server && row.spawner) {
            EXPECT_EQ(m.server(row.name), m.spawner(row.name));
        }
    }
    // 20 is the 15 commands plus "Parvex", "ParvexItemModifier", "ParvexMaterial", "ParvexOutput"
    // and "Vdl.DataSrv". The two spawner-only rows are not counted.
    EXPECT_EQ(servers.size(), 20u);
    // Whole vectors are compared, so order counts as well as membership. The rows above must
    // therefore stay in the module's registration order for both lists.
    EXPECT_EQ(m.serverNames(), servers);
    EXPECT_EQ(m.spawnerNames(), spawners);
}

TEST_F(ParvexModuleFixture, EveryCommandFollowsItsRowOfTheTable)
{
    zt::Module& m = module();
    for (const CommandRow& row : commandTable()) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(m.server(row.name), nullptr);
        // The expected interfaces follow the row's attributes flag.
        Strings interfaces = row.attributes ? Strings{"Command", "Attributes", "AttributesUI"} : Strings{"Command"};
        EXPECT_EQ(m.server(row.name)->InterfaceNames(), interfaces);

        // The command is made from its bare name with no arguments set, so no argument text is
        // available to buttonName. Rows whose button comes from an argument therefore expect false
        // here.
        zolt::Ref<zt::ServerCommand> cmd = command(row.name);
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->commandFlags(), row.flags);
        // ASSERT rather than EXPECT: after a count mismatch the loop below would ask for argument
        // indices the command does not have.
        ASSERT_EQ(cmd->argumentCount(), static_cast<int>(row.args.size()));
        for (size_t i = 0; i < row.args.size(); ++i) {
            const zolt::CommandArgument* arg = cmd->argument(static_cast<int>(i));
            EXPECT_EQ(arg->name, row.args[i].name);
            EXPECT_EQ(arg->type, row.args[i].type);
            EXPECT_EQ(arg->flags, row.args[i].flags);
        }
        // The sentinel shows whether buttonName touched the string. A false result must leave
        // "unchanged" in place. The combo box row, whose expected text is "", is told apart from a
        // command that writes nothing because it must also return true.
        std::string button = "unchanged";
        EXPECT_EQ(cmd->buttonName(button), row.button != nullptr);
        EXPECT_EQ(button, row.button ? row.button : "unchanged");
        // Only the form-controls command has notifiers: they make the host ask for the
        // form again.
        using Notifiers = std::vector<std::pair<std::string, std::string>>;
        // The pair vectors are compared whole, so the two notifiers must also come in this order.
        const Notifiers notifiers = std::string(row.name) == "parvex.paramsAsFormControls"
            ? Notifiers{{"select.event", "item +vdt"}, {"channel.event", "+v Vdl.Refresh"}}
            : Notifiers{};
        EXPECT_EQ(cmd->notifiers(), notifiers);
    }
}

// Five items of different types are made. Each popup must list exactly the identities of the items
// it offers from the scene.
TEST_F(ParvexModuleFixture, ItemPopupsOfferOnlyTheirItemTypes)
{
    CZtUser_Item material = make("Parvex");
    CZtUser_Item plain = make("advancedMaterial");
    CZtUser_Item still = make("videoStill");
    CZtUser_Item output = make("ParvexOutput");
    CZtUser_Item mask = make("mask");
    // The lambda builds the command from text, takes the popup of argument index, and turns the
    // offered items into their identities. Both the popup test and the 0x18 flag value are checked
    // for every call.
    auto identities = [&](const std::string& text, unsigned index) {
        zt::UIValueView popup = command(text)->popup(index);
        EXPECT_TRUE(popup.test()) << text;
        EXPECT_EQ(popup.flags(), 0x18u) << text;
        Strings out;
        for (zolt::Item* item : popup.items(*scene))
            out.push_back(CZtUser_Item(item).GetIdentity());
        return out;
    };
    // For the item argument of these six commands only the "Parvex" item may appear. The
    // "advancedMaterial", "videoStill", "ParvexOutput" and "mask" items must all be left out.
    const Strings materials{material.GetIdentity()};
    EXPECT_EQ(identities("parvex.load", 0), materials);
    EXPECT_EQ(identities("parvex.reset", 0), materials);
    EXPECT_EQ(identities("parvex.activate", 0), materials);
    EXPECT_EQ(identities("parvex.texturesize", 0), materials);
    EXPECT_EQ(identities("parvex.clipselect", 0), materials);
    EXPECT_EQ(identities("parvex.upgrade", 0), materials);
    // Exactly "videoStill": the output clip, a sub-type, is not offered.
    EXPECT_EQ(identities("parvex.clipselect", 2), Strings{still.GetIdentity()});
    // The upgrade command's second argument offers only the "mask" item.
    EXPECT_EQ(identities("parvex.upgrade", 1), Strings{mask.GetIdentity()});

    // An empty reference serves as the output object. These argument slots must report
    // ZTRC_NOTIMPL: load's path, bake's item argument, and index 0 of create, which has no
    // arguments.
    zolt::Ref<zolt::RefObject> none;
    EXPECT_EQ(command("parvex.load")->uiValueHints(1, none), ZTRC_NOTIMPL);
    EXPECT_EQ(command("parvex.bake")->uiValueHints(0, none), ZTRC_NOTIMPL);
    EXPECT_EQ(command("parvex.create")->uiValueHints(0, none), ZTRC_NOTIMPL);
}

// Each text fills the command's arguments in order, and "{}" leaves the item argument unset. A
// load button for a still item, or for no item, reports no name. A combo box without a label
// reports true with an empty name.
TEST_F(ParvexModuleFixture, ArgumentButtonsShowTheirArgument)
{
    CZtUser_Item material = make("Parvex");
    CZtUser_Item still = make("videoStill");
    const std::string id = material.GetIdentity();
    struct Case {
        std::string text;
        bool has;
        std::string name;
    };
    const Case cases[] = {
        {"parvex.load " + id, true, "Load pvxar"},
        {"parvex.load", false, ""},
        {"parvex.load " + still.GetIdentity(), false, ""},
        {"parvex.clipselect " + id + " {Image In}", true, "Image In"},
        {"parvex.clipselect " + id, false, ""},
        {"parvex.combobox " + id + " tweak {Normal Format}", true, "Normal Format"},
        {"parvex.combobox " + id + " tweak", true, ""},
        // The activate button shows its output name, with or without the item's key.
        {"parvex.activate " + id + " basecolor", true, "basecolor"},
        {"parvex.activate {} basecolor", true, "basecolor"},
        {"parvex.activate " + id, false, ""},
    };
    for (const Case& c : cases) {
        // The name is only compared when a button is expected, so what buttonName leaves in it
        // after a false result is not checked here.
        std::string name;
        EXPECT_EQ(command(c.text)->buttonName(name), c.has) << c.text;
        if (c.has) {
            EXPECT_EQ(name, c.name) << c.text;
        }
    }
    // Writing "pvxName" gives the material a key. The load button then reads "Reload pvxar"
    // instead of "Load pvxar", while the activate button still shows its output name.
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(material));
    ASSERT_TRUE(write.Set(material, "pvxName", std::string("key")));
    // The same string is reused for both calls. The final check can only pass if the second
    // buttonName overwrites "Reload pvxar".
    std::string name;
    EXPECT_TRUE(command("parvex.load " + id)->buttonName(name));
    EXPECT_EQ(name, "Reload pvxar");
    EXPECT_TRUE(command("parvex.activate " + id + " basecolor")->buttonName(name));
    EXPECT_EQ(name, "basecolor");
}

// The lone "%s" in each format is replaced by "{}" (argument 0 unset) or by the still item's
// identity. The ":?" suffix marks the argument whose index queriedArgument returns.
TEST_F(ParvexModuleFixture, QueriesFailWhenTheArgumentsNameNoMaterialItem)
{
    // Argument 0 unset, or an item that is no material item.
    CZtUser_Item still = make("videoStill");
    const char* texts[] = {
        "parvex.selectgraph %s graph:?",
        "parvex.loadpreset %s preset:?",
        "parvex.texturesize %s Value:?",
        "parvex.shadingmode %s shadingMode:?",
        "parvex.activate %s basecolor Activated:?",
        "parvex.combobox %s octave_mode Octaves comboBoxIndex:?",
        "parvex.clipselect %s stencil Clip:?",
    };
    for (const char* format : texts) {
        for (const std::string& target : {std::string("{}"), still.GetIdentity()}) {
            std::string text = format;
            // Every format must hold "%s": without it, find returns npos and replace throws
            // std::out_of_range.
            text.replace(text.find("%s"), 2, target);
            zolt::Ref<zolt::Command> cmd = command(text);
            ASSERT_TRUE(cmd) << text;
            zolt::Ref<zolt::ValueArray> values = zolt::makeRef<zolt::ValueArray>();
            // The query must fail with ZTRC_INVALIDARG and add nothing to the value array.
            EXPECT_EQ(host->commandService().query(*cmd, static_cast<unsigned>(cmd->queriedArgument()), *values),
                ZTRC_INVALIDARG)
                << text;
            EXPECT_EQ(values->count(), 0) << text;
        }
    }
    // A name that matches no item: the host makes no command of the text.
    zolt::Ref<zolt::Command> unknown;
    // Unlike "{}", an identity that names no item already fails when the command is made, and the
    // reference stays empty.
    EXPECT_EQ(host->commandService().newCommand("parvex.selectgraph NoSuchItem001 graph:?", unknown), ZTRC_INVALIDARG);
    EXPECT_FALSE(unknown);
    // "parvex.activate" on an item without a key fails its parse as well.
    CZtUser_Item material = make("Parvex");
    // This material holds no "pvxName" key. Querying index 2, the "Activated" argument, must still
    // fail even though the item is of the material type.
    zolt::Ref<zolt::Command> cmd = command("parvex.activate " + material.GetIdentity() + " basecolor Activated:?");
    zolt::Ref<zolt::ValueArray> values = zolt::makeRef<zolt::ValueArray>();
    EXPECT_EQ(host->commandService().query(*cmd, 2, *values), ZTRC_INVALIDARG);
    EXPECT_EQ(values->count(), 0);
}

// "parvex.combobox" and "parvex.clipselect" on the showcase sample, whose first graph has
// an integer combo box "octave_mode" (items One 1, Three 3, Six 6; default 3) and an
// image input "stencil".

#include "MaterialCommandFixture.h"

using Strings = std::vector<std::string>;

TEST_F(MaterialCommandFixture, ComboBoxTakesThePositionOfAnItem)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    const std::string octaves = "parvex.combobox " + id + " octave_mode Octaves";
    EXPECT_EQ(popup(octaves + " comboBoxIndex:?", 3), (Strings{"One", "Three", "Six"}));
    EXPECT_EQ(queryInt(octaves + " comboBoxIndex:?"), 1);

    struct Row {
        int position;
        ZtResult result;
        int value; // the input's channel afterwards
        int answer; // the query afterwards
    };
    const Row rows[] = {
        {2, ZT_OK, 6, 2},
        {0, ZT_OK, 1, 0},
        {1, ZT_OK, 3, 1},
        // Positions outside the list are refused as invalid arguments and change nothing.
        {3, ZTRC_INVALIDARG, 3, 1},
        {-1, ZTRC_INVALIDARG, 3, 1},
        {2147483647, ZTRC_INVALIDARG, 3, 1},
        {-2147483647 - 1, ZTRC_INVALIDARG, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        const int refresh = intChannel(material, "Vdl.Refresh");
        EXPECT_EQ(run(octaves + " " + std::to_string(row.position)), row.result);
        EXPECT_EQ(intChannel(material, "octave_mode"), row.value);
        EXPECT_EQ(queryInt(octaves + " comboBoxIndex:?"), row.answer);
        if (row.result != ZT_OK) {
            EXPECT_EQ(intChannel(material, "Vdl.Refresh"), refresh);
        }
    }
}

TEST_F(MaterialCommandFixture, ComboBoxRefusesInputsItCannotServe)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    // A string input, a float vector, an unknown identifier, the channel name of a system
    // input (its tweak is keyed by "$randomseed"), and an integer without combo items (a
    // slider): its query answers no position either.
    for (const char* input : {"label", "tint_b", "nosuch", "randomseed", "cells"}) {
        SCOPED_TRACE(input);
        const std::string text = "parvex.combobox " + id + " " + input + " Label";
        ZtResult result = ZT_OK;
        EXPECT_TRUE(query(text + " comboBoxIndex:?", &result).isNone()) << "no position is answered";
        EXPECT_EQ(result, ZTRC_INVALIDARG) << "an unusable argument is refused as in execution";
        EXPECT_EQ(popup(text + " comboBoxIndex:?", 3), Strings{"(no popup)"});
        EXPECT_EQ(run(text + " 0"), ZTRC_INVALIDARG) << "an unusable argument is refused";
    }
    EXPECT_EQ(intChannel(material, "cells"), 8);
    EXPECT_EQ(textChannel(material, "label"), "Parvex");
}

TEST_F(MaterialCommandFixture, ClipSelectLinksAStillClipToAnImageInput)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    CZtUser_Item clip = make("videoStill");
    const std::string stencil = "parvex.clipselect " + id + " stencil";
    ZtResult result = ZTRC_FAILED;
    std::string text;
    EXPECT_TRUE(query(stencil + " Clip:?", &result).toString(text));
    EXPECT_EQ(result, ZT_OK);
    EXPECT_EQ(text, "(none)");

    EXPECT_EQ(run(stencil + " " + clip.GetIdentity()), ZT_OK);
    EXPECT_EQ(textChannel(material, "stencil"), clip.GetIdentity());
    CZtUser_ItemGraph references;
    ASSERT_TRUE(references.from(material, "reference"));
    ASSERT_EQ(references.Reverse(material), 1u);
    CZtUser_Item linked;
    ASSERT_TRUE(references.Reverse(material, 0, linked));
    EXPECT_EQ(linked.GetIdentity(), clip.GetIdentity());
    EXPECT_TRUE(query(stencil + " Clip:?").toString(text));
    EXPECT_EQ(text, clip.GetIdentity());

    // No clip: "(none)", and the link stays.
    EXPECT_EQ(run(stencil), ZT_OK);
    EXPECT_EQ(textChannel(material, "stencil"), "(none)");
    EXPECT_EQ(references.Reverse(material), 1u);
    EXPECT_TRUE(query(stencil + " Clip:?").toString(text));
    EXPECT_EQ(text, "(none)");
}

TEST_F(MaterialCommandFixture, ClipSelectRefusesNamesThatAreNoImageInput)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    CZtUser_Item clip = make("videoStill");
    // A numeric input, a string input and names of no input.
    for (const char* name : {"cells", "label", "nosuch", "stencil2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run("parvex.clipselect " + id + " " + name + " " + clip.GetIdentity()), ZTRC_FAILED);
        ZtResult result = ZT_OK;
        query("parvex.clipselect " + id + " " + name + " Clip:?", &result);
        EXPECT_EQ(result, ZTRC_FAILED);
    }
    EXPECT_EQ(intChannel(material, "cells"), 8);
    EXPECT_EQ(textChannel(material, "label"), "Parvex");
    CZtUser_ItemGraph references;
    ASSERT_TRUE(references.from(material, "reference"));
    EXPECT_EQ(references.Reverse(material), 0u);

    // An item without an archive has no image input at all.
    CZtUser_Item empty = make("Parvex");
    EXPECT_EQ(run("parvex.clipselect " + empty.GetIdentity() + " stencil " + clip.GetIdentity()), ZTRC_FAILED);
}

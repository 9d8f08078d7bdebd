// An output shown again takes its own image-map layer (and locator) still in the scene,
// with what the user set on it, however often it is switched off, its archive reloaded,
// its graph changed or its scene saved and opened again: one layer and one locator per
// output. A deleted layer gives way to a new one, also one the user had moved or one the
// registry did not know; a moved layer is taken where it is; two material items, a copy
// among them, never take each other's layers, nor does an output with a stale record.

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "MaterialCommandFixture.h"

namespace {

enum class Op {
    On,       // "parvex.activate M OUTPUT true"
    Off,      // "parvex.activate M OUTPUT false"
    Reload,   // "parvex.load M ARCHIVE"
    Graph,    // "parvex.selectgraph M N"
    SaveOpen, // the scene saved and opened again as the current scene
    Delete,   // the output's layer deleted by the user
    Move,     // the output's layer moved under a group of the user
    Copy,     // material 1 added as a copy of material 0
    Stale,    // the output's record names the layer of output `other`, as a stale record can
};

struct Step {
    Op op;
    int material; // 0 or 1
    const char* output = "";
    int graph = 0;
    const char* other = "";
};

// What the user sets on a new layer and expects to find on it whenever it shows again.
constexpr double kUserOpacity = 0.25;

class OutputLayerReuseTest : public MaterialCommandFixture {
protected:
    CZtUser_Item item(const std::string& identity)
    {
        CZtUser_Item found;
        EXPECT_TRUE(CZtUser_Scene(scene.get()).GetItem(identity, found)) << identity;
        return found;
    }

    std::string recordedLayer(const std::string& material, const std::string& output)
    {
        return textChannel(item(material), "outmap_" + output);
    }

    // The clip a layer shows in "source"; empty when it shows none.
    CZtUser_Item shownClip(const CZtUser_Item& layer)
    {
        CZtUser_ItemGraph source;
        CZtUser_Item clip;
        if (source.from(layer, "source") && source.Forward(layer) == 1)
            source.Forward(layer, 0, clip);
        return clip;
    }

    CZtUser_Item locatorOf(const CZtUser_Item& layer)
    {
        auto* texture = static_cast<IZtTexture*>(zt::UnkQuery(layer.raw(), zt::LookupGUID(IZtTexture::GUID)));
        zolt::Item* raw = nullptr;
        if (!texture || ZtFailed(texture->Locator(&raw)) || !raw)
            return CZtUser_Item();
        CZtUser_Item locator(raw);
        raw->release();
        return locator;
    }

    // The user's own settings on a new layer: a name and an opacity channel.
    void customise(const CZtUser_Item& layer, const std::string& output)
    {
        const std::string identity = layer.GetIdentity();
        ASSERT_EQ(run("!channel.create opacity float item:" + identity), ZT_OK);
        ASSERT_EQ(run("item.channel opacity " + std::to_string(kUserOpacity) + " item:" + identity), ZT_OK);
        ASSERT_EQ(CZtUser_Item(layer).SetName(("user " + output).c_str()), ZT_OK);
    }

    void expectCustomised(const CZtUser_Item& layer, const std::string& output)
    {
        EXPECT_EQ(layer.Name(), "user " + output);
        CZtUser_ChannelRead read;
        EXPECT_TRUE(read.from(layer));
        EXPECT_DOUBLE_EQ(read.FValue(layer, "opacity"), kUserOpacity);
    }

    // A shader group of the user, made at the first move.
    CZtUser_Item userGroup()
    {
        CZtUser_Item group;
        if (groupIdentity.empty() || !CZtUser_Scene(scene.get()).GetItem(groupIdentity, group)) {
            group = make("mask");
            groupIdentity = group.GetIdentity();
        }
        return group;
    }

    std::string groupIdentity;
};

} // namespace

TEST_F(OutputLayerReuseTest, EachOutputKeepsOneLayerAndLocator)
{
    struct Case {
        const char* name;
        const char* archive;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"off, reload, on four times", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Reload, 0}, {Op::On, 0, "basecolor"},
          {Op::Off, 0, "basecolor"}, {Op::Reload, 0}, {Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"},
          {Op::Reload, 0}, {Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Reload, 0},
          {Op::On, 0, "basecolor"}}},
        {"reload while on, then off and on", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::On, 0, "normal"}, {Op::Reload, 0}, {Op::Reload, 0},
          {Op::Off, 0, "basecolor"}, {Op::On, 0, "basecolor"}, {Op::Off, 0, "normal"}, {Op::Reload, 0},
          {Op::On, 0, "normal"}}},
        {"graph changes", "showcase.pvxar",
         {{Op::On, 0, "noise"}, {Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Graph, 0, "", 0},
          {Op::Graph, 0, "", 1}, {Op::Graph, 0, "", 1}, {Op::Graph, 0, "", 0}, {Op::Off, 0, "noise"},
          {Op::On, 0, "noise"}, {Op::Graph, 0, "", 1}}},
        {"graph changes with reloads between", "showcase.pvxar",
         {{Op::On, 0, "noise"}, {Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Reload, 0},
          {Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Graph, 0, "", 0}, {Op::Reload, 0},
          {Op::Off, 0, "noise"}, {Op::On, 0, "noise"}, {Op::Graph, 0, "", 1}, {Op::Reload, 0},
          {Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Graph, 0, "", 0}, {Op::On, 0, "noise"}}},
        {"reloads on graph 1", "showcase.pvxar",
         {{Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::On, 0, "board"}, {Op::Reload, 0},
          {Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Reload, 0}, {Op::Graph, 0, "", 1},
          {Op::On, 0, "ramp"}, {Op::On, 0, "board"}}},
        {"scene saved and opened", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::On, 0, "normal"}, {Op::Off, 0, "normal"}, {Op::SaveOpen, 0},
          {Op::On, 0, "normal"}, {Op::Off, 0, "basecolor"}, {Op::Reload, 0}, {Op::On, 0, "basecolor"},
          {Op::SaveOpen, 0}, {Op::Off, 0, "normal"}, {Op::On, 0, "normal"}}},
        {"scene saved on graph 1 and opened", "showcase.pvxar",
         {{Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Off, 0, "ramp"}, {Op::SaveOpen, 0},
          {Op::On, 0, "ramp"}, {Op::Graph, 0, "", 0}, {Op::Graph, 0, "", 1}}},
        {"two items of one archive", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::On, 1, "basecolor"}, {Op::Off, 0, "basecolor"},
          {Op::Off, 1, "basecolor"}, {Op::Reload, 1}, {Op::Reload, 0}, {Op::On, 1, "basecolor"},
          {Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Reload, 1}, {Op::On, 0, "basecolor"}}},
        {"a copy takes none of the original's layers", "showcase.pvxar",
         {{Op::Graph, 0, "", 1}, {Op::On, 0, "ramp"}, {Op::Graph, 0, "", 0}, {Op::On, 0, "noise"},
          {Op::Off, 0, "noise"}, {Op::Copy, 1}, {Op::On, 1, "noise"}, {Op::Graph, 1, "", 1},
          {Op::On, 1, "ramp"}, {Op::Graph, 0, "", 1}, {Op::Graph, 0, "", 0}, {Op::On, 0, "noise"},
          {Op::Graph, 0, "", 1}}},
        {"a deleted layer gives way to a new one", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Delete, 0, "basecolor"},
          {Op::On, 0, "basecolor"}, {Op::Delete, 0, "basecolor"}, {Op::On, 0, "basecolor"}, {Op::Reload, 0},
          {Op::Off, 0, "basecolor"}, {Op::On, 0, "basecolor"}}},
        {"a shown layer deleted after a reload switches its output off", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::On, 0, "normal"}, {Op::Reload, 0}, {Op::Delete, 0, "basecolor"},
          {Op::On, 0, "basecolor"}, {Op::Off, 0, "normal"}, {Op::Reload, 0}, {Op::On, 0, "normal"}}},
        {"a moved layer deleted gives way to a new one", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::Move, 0, "basecolor"}, {Op::Delete, 0, "basecolor"},
          {Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Reload, 0}, {Op::Delete, 0, "basecolor"},
          {Op::SaveOpen, 0}, {Op::On, 0, "normal"}, {Op::Off, 0, "normal"}, {Op::On, 0, "basecolor"}}},
        {"a stale record takes no other output's layer", "bricks.pvxar",
         {{Op::On, 0, "normal"}, {Op::Off, 0, "normal"}, {Op::Stale, 0, "basecolor", 0, "normal"},
          {Op::On, 0, "basecolor"}}},
        {"a moved layer is taken where it is", "bricks.pvxar",
         {{Op::On, 0, "basecolor"}, {Op::Off, 0, "basecolor"}, {Op::Move, 0, "basecolor"}, {Op::Reload, 0},
          {Op::On, 0, "basecolor"}, {Op::On, 0, "normal"}, {Op::Move, 0, "normal"}, {Op::Off, 0, "normal"},
          {Op::Reload, 0}, {Op::On, 0, "normal"}, {Op::SaveOpen, 0}, {Op::Off, 0, "basecolor"},
          {Op::On, 0, "basecolor"}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = host->newScene();
        groupIdentity.clear();
        const std::string archive = sample(c.archive);
        std::string materials[2] = {created().GetIdentity(), ""};
        ASSERT_EQ(run("parvex.load " + materials[0] + " " + zt::Quote(archive)), ZT_OK);
        // A second material item of the same archive, unless the case copies the first.
        const auto uses = [&](auto test) { return std::any_of(c.steps.begin(), c.steps.end(), test); };
        const bool copies = uses([](const Step& s) { return s.op == Op::Copy; });
        if (uses([](const Step& s) { return s.material == 1; }) && !copies) {
            materials[1] = created().GetIdentity();
            ASSERT_EQ(run("parvex.load " + materials[1] + " " + zt::Quote(archive)), ZT_OK);
        }
        const unsigned baseLayers = count("imageMap");
        // The one layer of each output shown so far and its locator, by material and
        // output, and the outputs whose layer the user moved into a group.
        std::map<std::pair<int, std::string>, std::string> layers;
        std::map<std::pair<int, std::string>, std::string> locators;
        std::set<std::pair<int, std::string>> moved;
        int scenes = 0;

        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const std::string& m = materials[s.material];
            const auto output = std::make_pair(s.material, std::string(s.output));
            switch (s.op) {
            case Op::On:
            case Op::Off:
                ASSERT_EQ(run("parvex.activate " + m + " " + s.output + (s.op == Op::On ? " true" : " false")),
                    ZT_OK);
                if (s.op == Op::On && !layers.count(output)) {
                    layers[output] = recordedLayer(m, s.output);
                    locators[output] = locatorOf(item(layers[output])).GetIdentity();
                    customise(item(layers[output]), s.output);
                }
                break;
            case Op::Reload:
                ASSERT_EQ(run("parvex.load " + m + " " + zt::Quote(archive)), ZT_OK);
                break;
            case Op::Graph:
                ASSERT_EQ(run("parvex.selectgraph " + m + " " + std::to_string(s.graph)), ZT_OK);
                break;
            case Op::SaveOpen:
                open(save("scene" + std::to_string(++scenes) + ".zscene"));
                break;
            case Op::Delete:
                ASSERT_EQ(item(layers.at(output)).Delete(), ZT_OK);
                layers.erase(output);
                locators.erase(output);
                moved.erase(output);
                break;
            case Op::Move:
                ASSERT_EQ(item(layers.at(output)).SetParent(userGroup()), ZT_OK);
                moved.insert(output);
                break;
            case Op::Stale: {
                const CZtUser_Item material = item(m);
                const int outmap = material.ChannelIndex("outmap_" + std::string(s.output));
                const std::string stale = layers.at(std::make_pair(s.material, std::string(s.other)));
                ASSERT_EQ(scene->writeChannel(*material.raw(), outmap, "edit", 0.0, zolt::Value::string(stale)), ZT_OK);
                break;
            }
            case Op::Copy: {
                zolt::Ref<zolt::Item> copy = scene->duplicateItem(*item(materials[0]).raw());
                ASSERT_TRUE(copy);
                materials[1] = copy->identity();
                break;
            }
            }
        }

        // One layer and one locator per output ever shown (and not deleted); each output
        // that is on shows its clip in its own layer, with the user's settings.
        EXPECT_EQ(count("imageMap"), baseLayers + layers.size());
        EXPECT_EQ(count("txtrLocator"), count("imageMap"));
        std::map<std::string, int> owners;
        for (const auto& [output, identity] : layers) {
            const std::string& m = materials[output.first];
            SCOPED_TRACE(m + " " + output.second);
            EXPECT_EQ(++owners[identity], 1) << identity << " serves two outputs";
            CZtUser_Item layer = item(identity);
            if (!layer.test())
                continue;
            expectCustomised(layer, output.second);
            EXPECT_EQ(locatorOf(layer).GetIdentity(), locators[output]);
            CZtUser_Item parent;
            EXPECT_TRUE(layer.GetParent(parent));
            EXPECT_EQ(parent.GetIdentity() == groupIdentity, moved.count(output) == 1);
            if (intChannel(item(m), "output_" + output.second) == 1) {
                EXPECT_EQ(recordedLayer(m, output.second), identity);
                CZtUser_Item clip = shownClip(layer);
                EXPECT_TRUE(clip.test() && textChannel(clip, "outputName") == output.second);
            }
        }
    }
}

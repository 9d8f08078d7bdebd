// Material items coming back from scene files: on the graph they showed, under a key no
// other item holds (also when two open scenes stored the same key), and with their output
// layers known again, so that deleting a layer switches its output off in its own scene
// only.

#include <fstream>
#include <sstream>

#include "MaterialCommandFixture.h"
#include "zolt/core/SceneFile.h"

namespace {

// The key both scene fixtures stored for their material item and its output clip.
const char* const kStoredKey = "Parvex0010x1000";

class SceneKeysTest : public MaterialCommandFixture {
protected:
    // A scene fixture whose archive path is made to name the sample archive of the build,
    // and whose stored key is replaced when a key is given.
    std::string sceneFixture(const std::string& name, const std::string& archive, const std::string& key = "")
    {
        std::stringstream text;
        text << std::ifstream(std::string(PARVEX_SCENE_FIXTURES_DIR) + "/" + name).rdbuf();
        std::string content = text.str();
        const std::string stored = "edit=\"" + archive + "\"";
        const std::size_t at = content.find(stored);
        EXPECT_NE(at, std::string::npos) << name;
        if (at != std::string::npos)
            content.replace(at, stored.size(), "edit=\"" + sample(archive) + "\"");
        for (std::size_t k = content.find(kStoredKey); !key.empty() && k != std::string::npos;
             k = content.find(kStoredKey, k + key.size()))
            content.replace(k, std::string(kStoredKey).size(), key);
        const std::string path = folder + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    CZtUser_Item find(zolt::Scene& in, const std::string& identity)
    {
        CZtUser_Item item;
        EXPECT_TRUE(CZtUser_Scene(&in).GetItem(identity, item)) << identity;
        return item;
    }

    void remove(zolt::Scene& in, const std::string& identity)
    {
        CZtUser_Item item = find(in, identity);
        ASSERT_TRUE(item.test());
        ASSERT_EQ(in.removeItem(*item.raw()), ZT_OK);
    }

    bool has(zolt::Scene& in, const std::string& identity)
    {
        CZtUser_Item item;
        return CZtUser_Scene(&in).GetItem(identity, item);
    }
};

} // namespace

TEST_F(SceneKeysTest, SceneSavedOnAGraphComesBackOnItWhenTheStoredIndexNamesOne)
{
    // The stored index as written before the save; what the loaded item shows.
    struct Row {
        int stored;
        int shown;
    };
    const Row rows[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        ASSERT_EQ(host->setCurrentScene(scene.get()), true);
        CZtUser_Item material = loaded("showcase.pvxar");
        const std::string id = material.GetIdentity();
        ASSERT_EQ(run("parvex.selectgraph " + id + " 1"), ZT_OK);
        ASSERT_EQ(run("parvex.activate " + id + " ramp"), ZT_OK);
        CZtUser_ChannelWrite write;
        ASSERT_TRUE(write.from(material, 0.0));
        ASSERT_TRUE(write.Set(material, "Graph.Current", row.stored));
        open(save("graph" + std::to_string(row.stored) + ".zsc"));

        EXPECT_EQ(queryInt("parvex.selectgraph " + id + " ?"), row.shown);
        EXPECT_EQ(find(*scene, id).Name(), row.shown == 1 ? "Signals" + id.substr(id.size() - 3)
                                                          : "Noise Lab" + id.substr(id.size() - 3));
        }
}

TEST_F(SceneKeysTest, CollidingStoredKeysOfTwoOpenScenesStayApart)
{
    open(sceneFixture("stored-key-bricks.zscene", "bricks.pvxar"));
    zolt::Ref<zolt::Scene> bricks = scene;
    open(sceneFixture("stored-key-showcase.zscene", "showcase.pvxar"));
    zolt::Ref<zolt::Scene> showcase = scene;

    // The first scene keeps its stored key; the second, whose key another material holds,
    // gets one of its own, and its clip follows it.
    CZtUser_Item brick = find(*bricks, "Parvex001");
    CZtUser_Item noise = find(*showcase, "Parvex001");
    EXPECT_EQ(textChannel(brick, "pvxName"), kStoredKey);
    const std::string noiseKey = textChannel(noise, "pvxName");
    EXPECT_NE(noiseKey, kStoredKey);
    EXPECT_FALSE(noiseKey.empty());
    EXPECT_EQ(textChannel(find(*showcase, "ParvexOutput001"), "pvxName"), noiseKey);
    EXPECT_EQ(queryInt("parvex.activate Parvex001 noise Activated:?"), 1);

    // Both scenes hold "imageMap001": deleting it in one switches off only that scene's
    // output, and the other scene's layer still acts on its own output afterwards.
    remove(*showcase, "imageMap001");
    EXPECT_EQ(intChannel(noise, "output_noise"), 0);
    EXPECT_EQ(textChannel(noise, "outmap_noise"), "--");
    EXPECT_FALSE(has(*showcase, "ParvexOutput001"));
    EXPECT_EQ(intChannel(brick, "output_basecolor"), 1);
    EXPECT_TRUE(has(*bricks, "ParvexOutput001"));

    ASSERT_TRUE(host->setCurrentScene(bricks.get()));
    remove(*bricks, "imageMap001");
    EXPECT_EQ(intChannel(brick, "output_basecolor"), 0);
    EXPECT_FALSE(has(*bricks, "ParvexOutput001"));
}

TEST_F(SceneKeysTest, ItemWithAnArchiveButNoKeyGetsOne)
{
    CZtUser_Item material = created();
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(sample("showcase.pvxar"))), ZT_OK);
    ASSERT_EQ(run("parvex.activate " + id + " noise"), ZT_OK);
    CZtUser_Item clip = find(*scene, "ParvexOutput001");
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(material, 0.0));
    ASSERT_TRUE(write.Set(material, "pvxName", std::string()));
    ASSERT_TRUE(write.Set(clip, "pvxName", std::string()));
    const std::string path = save("nokey.zsc");
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    material.clear();
    clip.clear();

    open(path);
    CZtUser_Item again = find(*scene, id);
    const std::string key = textChannel(again, "pvxName");
    EXPECT_FALSE(key.empty());
    EXPECT_EQ(textChannel(find(*scene, "ParvexOutput001"), "pvxName"), key);
    EXPECT_EQ(queryInt("parvex.activate " + id + " noise Activated:?"), 1);
    // Its output layer is known again: deleting it switches the output off.
    remove(*scene, "imageMap001");
    EXPECT_EQ(intChannel(again, "output_noise"), 0);
}

TEST_F(SceneKeysTest, NewKeyNeverTakesOneThatALoadedItemStored)
{
    // A loaded item stored, in another run, exactly the key a live item would be named by.
    zolt::Ref<zolt::Scene> first = scene;
    CZtUser_Item fresh = created();
    std::ostringstream name;
    name << fresh.GetIdentity() << static_cast<const void*>(fresh.raw());
    const std::string taken = name.str();
    open(sceneFixture("stored-key-showcase.zscene", "showcase.pvxar", taken));
    zolt::Ref<zolt::Scene> loadedScene = scene;
    CZtUser_Item stored = find(*loadedScene, "Parvex001");
    ASSERT_EQ(textChannel(stored, "pvxName"), taken);

    ASSERT_TRUE(host->setCurrentScene(first.get()));
    ASSERT_EQ(run("parvex.load " + fresh.GetIdentity() + " " + zt::Quote(sample("showcase.pvxar"))), ZT_OK);
    EXPECT_EQ(textChannel(fresh, "pvxName"), taken + "#1");
    ASSERT_EQ(run("parvex.selectgraph " + fresh.GetIdentity() + " 1"), ZT_OK);

    // The loaded item keeps its own entry: still on its graph 0, its clip still on.
    ASSERT_TRUE(host->setCurrentScene(loadedScene.get()));
    EXPECT_EQ(textChannel(stored, "pvxName"), taken);
    EXPECT_EQ(queryInt("parvex.selectgraph Parvex001 ?"), 0);
    remove(*loadedScene, "imageMap001");
    EXPECT_EQ(intChannel(stored, "output_noise"), 0);
}

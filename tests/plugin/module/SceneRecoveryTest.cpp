// Scene files saved and loaded again: materials registered again with their edited
// inputs, re-keyed when their key is taken, a missing archive found through the file
// dialog (or kept when the user cancels), and items of the older release converted.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MaterialCommandFixture.h"
#include "legacy/LegacyBlob.h"
#include "zolt/core/SceneFile.h"

namespace {

class SceneRecoveryTest : public MaterialCommandFixture {
protected:
    std::string save(const char* name)
    {
        const std::string path = folder + "/" + name;
        std::string reason;
        EXPECT_TRUE(zolt::SceneFile::save(*host->currentScene(), path, reason)) << reason;
        return path;
    }

    // Loads a scene file as the current scene.
    void open(const std::string& path)
    {
        std::string reason;
        zolt::Ref<zolt::Scene> loadedScene = zolt::SceneFile::load(*host, path, reason);
        ASSERT_TRUE(loadedScene) << reason;
        scene = loadedScene;
    }

    // Closes the current scene and gives its saved material item a key that nothing is
    // registered under: the closed scene's entry stays in the registry (the instance
    // removes an entry only under a key it has read), and the loaded item must not
    // find it.
    void closeWithFreshKey(const std::string& path, const std::string& key)
    {
        ASSERT_EQ(host->closeScene(*scene), ZT_OK);
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::string content = text.str();
        const size_t at = content.find("\"" + key + "\"");
        ASSERT_NE(at, std::string::npos);
        content.replace(at + 1, key.size(), "fresh-key");
        std::ofstream(path, std::ios::trunc) << content;
    }

    CZtUser_Item find(const std::string& identity)
    {
        CZtUser_Item item;
        EXPECT_TRUE(CZtUser_Scene(scene.get()).GetItem(identity, item)) << identity;
        return item;
    }

    // Whether a material is registered under the item's key: the combo box of the
    // showcase sample answers only then.
    bool registered(const CZtUser_Item& item)
    {
        ZtResult result = ZTRC_FAILED;
        query("parvex.combobox " + item.GetIdentity() + " octave_mode Octaves comboBoxIndex:?", &result);
        return result == ZT_OK;
    }

    std::string copyArchive(const char* name)
    {
        const std::string path = folder + "/" + name;
        std::filesystem::copy_file(sample("showcase.pvxar"), path);
        return path;
    }
};

} // namespace

TEST_F(SceneRecoveryTest, SavedMaterialComesBackWithItsEditedInputs)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.combobox " + id + " octave_mode Octaves 2"), ZT_OK);
    ASSERT_EQ(run("parvex.texturesize " + id + " 3"), ZT_OK);
    const std::string path = save("edited.zsc");
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    material.clear();

    open(path);
    CZtUser_Item again = find(id);
    EXPECT_EQ(textChannel(again, "pvxName"), "fresh-key");
    ASSERT_TRUE(registered(again));
    EXPECT_EQ(textChannel(again, "pvxPath"), sample("showcase.pvxar"));
    // The engine input holds the stored value: the query reads the engine.
    EXPECT_EQ(queryInt("parvex.combobox " + id + " octave_mode Octaves comboBoxIndex:?"), 2);
    EXPECT_EQ(queryInt("parvex.texturesize " + id + " Value:?"), 3);
    EXPECT_EQ(host->dialogs().shown().size(), 0u) << "no question";
}

TEST_F(SceneRecoveryTest, SceneLoadedTwiceGivesTheCopiesKeysOfTheirOwn)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    const std::string key = textChannel(material, "pvxName");
    // Items grouped with the material take its new key; one without "pvxName" is skipped.
    CZtUser_Item member = make("Parvex");
    CZtUser_Item group = make("mask");
    CZtUser_ItemGraph groups;
    ASSERT_TRUE(groups.from(material, "itemGroups"));
    ASSERT_EQ(groups.AddLink(member, material), ZT_OK);
    ASSERT_EQ(groups.AddLink(group, material), ZT_OK);
    const std::string path = save("twice.zsc");
    zolt::Ref<zolt::Scene> first = scene;

    open(path);
    CZtUser_Item copy = find(id);
    const std::string copyKey = textChannel(copy, "pvxName");
    EXPECT_NE(copyKey, key);
    EXPECT_FALSE(copyKey.empty());
    EXPECT_EQ(textChannel(find(member.GetIdentity()), "pvxName"), copyKey);
    EXPECT_TRUE(registered(copy));

    // Each copy edits its own material.
    ASSERT_EQ(run("parvex.combobox " + id + " octave_mode Octaves 0"), ZT_OK);
    EXPECT_EQ(intChannel(copy, "octave_mode"), 1);
    EXPECT_EQ(intChannel(material, "octave_mode"), 3);
    EXPECT_EQ(textChannel(material, "pvxName"), key);
    (void)first;
}

TEST_F(SceneRecoveryTest, MissingArchiveIsFoundThroughTheFileDialog)
{
    const std::string moved = copyArchive("before.pvxar");
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(moved)), ZT_OK);
    const std::string path = save("moved.zsc");
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    const std::string now = folder + "/after.pvxar";
    std::filesystem::rename(moved, now);

    host->dialogs().queueAnswer(zolt::DialogAnswer::choice(0));
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({now}));
    open(path);
    CZtUser_Item again = find(id);
    EXPECT_TRUE(registered(again));
    EXPECT_EQ(textChannel(again, "pvxPath"), now);

    const auto& shown = host->dialogs().shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "message");
    EXPECT_EQ(shown[0].id, 1002u);
    EXPECT_EQ(shown[0].title, "Parvex Error");
    std::string argument;
    EXPECT_TRUE(shown[0].arguments.at(1).toString(argument));
    EXPECT_EQ(argument, moved);
    EXPECT_EQ(shown[1].kind, "fileOpen");
    EXPECT_EQ(shown[1].title, "Looking For Parvex File > before.pvxar");
}

TEST_F(SceneRecoveryTest, CancellingTheQuestionKeepsTheStoredPath)
{
    const std::string moved = copyArchive("gone.pvxar");
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(moved)), ZT_OK);
    const std::string path = save("gone.zsc");
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    std::filesystem::remove(moved);
    open(path);

    struct Row {
        const char* name;
        std::vector<zolt::DialogAnswer> answers;
        size_t fileDialogs;
    };
    const Row rows[] = {
        {"file dialog cancelled", {zolt::DialogAnswer::choice(0), zolt::DialogAnswer::cancel()}, 1},
        {"message refused", {zolt::DialogAnswer::cancel()}, 0},
        {"no answer at all", {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(host->closeScene(*scene), ZT_OK);
        host->dialogs().clearShown();
        for (const zolt::DialogAnswer& answer : row.answers)
            host->dialogs().queueAnswer(answer);
        open(path);
        CZtUser_Item again = find(id);
        EXPECT_FALSE(registered(again));
        EXPECT_EQ(textChannel(again, "pvxPath"), moved);
        EXPECT_EQ(openedMessages(1002), 1u);
        size_t fileDialogs = 0;
        for (const zolt::DialogRecord& record : host->dialogs().shown())
            fileDialogs += record.kind == "fileOpen";
        EXPECT_EQ(fileDialogs, row.fileDialogs);
    }
}

TEST_F(SceneRecoveryTest, ItemOfTheOlderReleaseIsConvertedWhenLoaded)
{
    CZtUser_Item material = make("Parvex");
    CZtUser_Item fresh = make("Parvex"); // never held an archive: nothing to do
    const std::string id = material.GetIdentity();
    const std::string path = save("old.zsc");

    legacyblob::Record record;
    record.numberA = 7;
    record.pvxarPath = sample("showcase.pvxar");
    record.outputs = {{"noise", {"ParvexOutput001", ""}}, {"mask", {"", ""}}};
    const legacyblob::Bytes block = legacyblob::block(legacyblob::archive(record));
    std::string reason;
    ASSERT_TRUE(legacyblob::putObjectBlock(path, id, "Vdl.InternalData", block, reason)) << reason;
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);

    open(path);
    CZtUser_Item converted = find(id);
    EXPECT_FALSE(textChannel(converted, "pvxName").empty());
    EXPECT_EQ(textChannel(converted, "pvxPath"), sample("showcase.pvxar"));
    EXPECT_TRUE(registered(converted));
    EXPECT_EQ(textChannel(find(fresh.GetIdentity()), "pvxName"), "");
    EXPECT_EQ(host->dialogs().shown().size(), 0u);

    // Saving again writes back the bytes that were read.
    std::string text;
    ASSERT_TRUE(zolt::SceneFile::write(*scene, text, reason)) << reason;
    EXPECT_NE(text.find(zolt::SceneFile::encodeBlock(block)), std::string::npos);
}

TEST_F(SceneRecoveryTest, OlderItemWhoseArchiveIsMissingIsAskedForOnce)
{
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    const std::string path = save("old-missing.zsc");
    legacyblob::Record record;
    record.pvxarPath = folder + "/lost.pvxar";
    std::string reason;
    ASSERT_TRUE(legacyblob::putObjectBlock(path, id, "Vdl.InternalData",
        legacyblob::block(legacyblob::archive(record)), reason))
        << reason;
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);

    open(path); // no answers: the message goes on, the file dialog is cancelled
    CZtUser_Item old = find(id);
    EXPECT_FALSE(registered(old));
    EXPECT_EQ(openedMessages(1002), 1u);
    // The conversion's writes stay: the next load asks for the stored path again.
    EXPECT_FALSE(textChannel(old, "pvxName").empty());
    EXPECT_EQ(textChannel(old, "pvxPath"), record.pvxarPath);

    // Found this time.
    const std::string found = copyArchive("found.pvxar");
    const std::string again = save("old-again.zsc");
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    host->dialogs().queueAnswer(zolt::DialogAnswer::choice(0));
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({found}));
    open(again);
    EXPECT_TRUE(registered(find(id)));
    EXPECT_EQ(textChannel(find(id), "pvxPath"), found);
}

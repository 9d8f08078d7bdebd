// Scene files saved and loaded again: materials registered again with their edited
// inputs, re-keyed when their key is taken, a missing archive found through the file
// dialog (or kept when the user cancels), and items of the older release converted.

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "MaterialCommandFixture.h"
#include "legacy/LegacyBlob.h"
#include "zolt/core/SceneFile.h"
#include "zolt/core/ByteBlock.h"
#include "zolt/core/StillImageFilter.h"
#include "zolt/server/PackageInstance.h"
#include "zolt/server/StreamIO.h"
#include "zolt/server/Value.h"

namespace {

class SceneRecoveryTest : public MaterialCommandFixture {
protected:
    // Closes the current scene and gives its saved material item (and its output clips)
    // a key that nothing is registered under: the closed scene's entry stays in the registry (the instance
    // removes an entry only under a key it has read), and the loaded item must not
    // find it.
    void closeWithFreshKey(const std::string& path, const std::string& key)
    {
        ASSERT_EQ(host->closeScene(*scene), ZT_OK);
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::string content = text.str();
        const std::string quoted = "\"" + key + "\"";
        size_t at = content.find(quoted);
        ASSERT_NE(at, std::string::npos);
        for (; at != std::string::npos; at = content.find(quoted, at))
            content.replace(at, quoted.size(), "\"fresh-key\"");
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

    // The output clips linked to a material item in "source", by their "outputName".
    std::map<std::string, CZtUser_Item> clipsOf(const CZtUser_Item& material)
    {
        std::map<std::string, CZtUser_Item> clips;
        CZtUser_ItemGraph source;
        EXPECT_TRUE(source.from(material, "source"));
        for (unsigned i = 0; i < source.Reverse(material); ++i) {
            CZtUser_Item clip;
            if (source.Reverse(material, i, clip))
                clips[textChannel(clip, "outputName")] = clip;
        }
        return clips;
    }

    // Bakes the material's output clips into a new folder; the files made.
    std::vector<std::string> bake(const CZtUser_Item& material, const std::string& name)
    {
        const std::string into = folder + "/" + name;
        std::filesystem::create_directory(into);
        host->dialogs().queueAnswer(zolt::DialogAnswer::folder(into));
        EXPECT_EQ(run("parvex.bake " + material.GetIdentity()), ZT_OK);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(into)) {
            if (entry.file_size() > 18)
                files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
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

    // Registered again under its own key (the same material): renaming would give the
    // same key, so the item keeps it and counts as registered.
    IZtPackageInstance* instance = zt::UnkQuery<IZtPackageInstance>(copy.raw()->instance().get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->AfterLoad(), ZT_OK);
    EXPECT_EQ(textChannel(copy, "pvxName"), copyKey);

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

    // A chosen path with a zero byte names no file: the load fails as a cancelled choice,
    // with the reason in the log, and the question is not asked again.
    using namespace std::string_literals;
    struct Row {
        const char* name;
        std::vector<zolt::DialogAnswer> answers;
        size_t fileDialogs;
        std::string logged; // the last log entry, when not empty
    };
    const Row rows[] = {
        {"file dialog cancelled", {zolt::DialogAnswer::choice(0), zolt::DialogAnswer::cancel()}, 1, ""},
        {"message refused", {zolt::DialogAnswer::cancel()}, 0, ""},
        {"no answer at all", {}, 1, ""},
        {"a path with a zero byte", {zolt::DialogAnswer::choice(0), zolt::DialogAnswer::files({moved + "\0x"s})}, 1,
            "cannot read the archive file " + moved + "\\0x: the path holds a zero byte"},
        {"a zero byte alone", {zolt::DialogAnswer::choice(0), zolt::DialogAnswer::files({"\0"s})}, 1,
            "cannot read the archive file \\0: the path holds a zero byte"},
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
        if (!row.logged.empty()) {
            EXPECT_EQ(lastLogMessage(), row.logged);
        }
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
    // The channel's storage type goes with it.
    EXPECT_NE(text.find("name=\"Vdl.InternalData\" type=\"object\" valueType=\"+Vdl.DataSrv\" storage=\"+Vdl.DataSrv\""),
        std::string::npos);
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

TEST_F(SceneRecoveryTest, OutputsThatWereOnComeBackOnTheReloadedMaterial)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.activate " + id + " noise"), ZT_OK);
    ASSERT_EQ(run("parvex.activate " + id + " mask"), ZT_OK);
    ASSERT_EQ(run("parvex.combobox " + id + " octave_mode Octaves 2"), ZT_OK);
    const std::string path = save("outputs.zsc");
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    material.clear();

    open(path);
    CZtUser_Item again = find(id);
    ASSERT_TRUE(registered(again));
    EXPECT_EQ(queryInt("parvex.combobox " + id + " octave_mode Octaves comboBoxIndex:?"), 2);
    std::map<std::string, CZtUser_Item> clips = clipsOf(again);
    ASSERT_EQ(clips.size(), 2u);
    for (const auto& [output, clip] : clips)
        EXPECT_EQ(textChannel(clip, "pvxName"), "fresh-key") << output;
    EXPECT_EQ(queryInt("parvex.activate " + id + " noise Activated:?"), 1);
    EXPECT_EQ(bake(again, "baked").size(), 2u);
}

TEST_F(SceneRecoveryTest, CopiedMaterialTakesItsOutputClipsToItsNewKey)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.activate " + id + " noise"), ZT_OK);
    const std::string key = textChannel(material, "pvxName");
    const std::string path = save("copied.zsc");

    open(path);
    CZtUser_Item copy = find(id);
    const std::string copyKey = textChannel(copy, "pvxName");
    ASSERT_NE(copyKey, key);
    std::map<std::string, CZtUser_Item> clips = clipsOf(copy);
    ASSERT_EQ(clips.count("noise"), 1u);
    EXPECT_EQ(textChannel(clips["noise"], "pvxName"), copyKey);
    EXPECT_EQ(textChannel(clipsOf(material)["noise"], "pvxName"), key);
    EXPECT_EQ(bake(copy, "copy"), std::vector<std::string>{"Noise Lab_noise.tga"});
}

namespace {

// A scene of the older release: a shader group (with its "ptag") under the render item
// holding a sub-group with the material item and another sub-item; the material carries
// the older output-size channels and a legacy record naming the showcase archive.
class UpgradeTest : public SceneRecoveryTest {
protected:
    void makeOldScene(const legacyblob::Record& record)
    {
        CZtUser_Scene sc(scene.get());
        ASSERT_TRUE(sc.GetItem(CZtUser_SceneService().ItemType("polyRender"), 0, render));
        group = make("mask");
        inner = make("mask");
        other = make("defaultShader");
        CZtUser_Item material = make("Parvex");
        ASSERT_EQ(group.SetParent(render), ZT_OK);
        ASSERT_EQ(inner.SetParent(group), ZT_OK);
        ASSERT_EQ(other.SetParent(group), ZT_OK);
        ASSERT_EQ(material.SetParent(inner), ZT_OK);
        CZtUser_ChannelWrite write;
        ASSERT_TRUE(write.from(group));
        ASSERT_TRUE(write.Set(group, "ptag", std::string("Brick Wall")));
        materialId = material.GetIdentity();
        ASSERT_EQ(run("!channel.create OutputSize integer vecXY item:" + materialId), ZT_OK);
        ASSERT_TRUE(write.Set(material, "OutputSize.X", 9));
        ASSERT_TRUE(write.Set(material, "OutputSize.Y", 10));

        const std::string path = save("old.zsc");
        std::string reason;
        ASSERT_TRUE(legacyblob::putObjectBlock(path, materialId, "Vdl.InternalData",
            legacyblob::block(legacyblob::archive(record)), reason))
            << reason;
        ASSERT_EQ(host->closeScene(*scene), ZT_OK);
        open(path);
        ASSERT_TRUE(registered(find(materialId)));
    }

    bool exists(const CZtUser_Item& item)
    {
        CZtUser_Item found;
        return CZtUser_Scene(scene.get()).GetItem(item.GetIdentity(), found);
    }

    static legacyblob::Record record(std::vector<std::pair<std::string, legacyblob::Output>> outputs)
    {
        legacyblob::Record r;
        r.pvxarPath = sample("showcase.pvxar");
        r.outputs = std::move(outputs);
        return r;
    }

    CZtUser_Item render, group, inner, other;
    std::string materialId;
};

} // namespace

TEST_F(UpgradeTest, OldStructureIsReplacedAndOutputsWithItemsAreMadeAgain)
{
    makeOldScene(record({{"noise", {"OldNoise001", ""}}, {"mask", {"", "Layer002"}}}));
    CZtUser_Item material = find(materialId);
    EXPECT_EQ(run("parvex.upgrade " + materialId + " " + group.GetIdentity()), ZT_OK);

    EXPECT_TRUE(exists(material));
    for (const CZtUser_Item& gone : {group, inner, other})
        EXPECT_FALSE(exists(gone)) << gone.GetIdentity();
    CZtUser_Item newGroup;
    ASSERT_TRUE(material.GetParent(newGroup));
    EXPECT_EQ(newGroup.Name(), std::string("Brick Wall"));
    EXPECT_EQ(textChannel(newGroup, "ptag"), "Brick Wall");
    CZtUser_Item parent;
    ASSERT_TRUE(newGroup.GetParent(parent));
    EXPECT_EQ(parent.GetIdentity(), render.GetIdentity());

    EXPECT_EQ(intChannel(material, "outputsize.X"), 9);
    EXPECT_EQ(intChannel(material, "outputsize.Y"), 10);
    std::map<std::string, CZtUser_Item> clips = clipsOf(material);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips.count("noise"), 1u);
    EXPECT_EQ(queryInt("parvex.activate " + materialId + " noise Activated:?"), 1);
    EXPECT_EQ(bake(material, "upgraded").size(), 1u);
}

TEST_F(UpgradeTest, OutputTheMaterialLacksFailsTheCommandAfterTheOthersAreMade)
{
    makeOldScene(record({{"noise", {"OldNoise001", ""}}, {"retired", {"OldRetired002", ""}}}));
    CZtUser_Item material = find(materialId);
    const int refresh = intChannel(material, "Vdl.Refresh");
    EXPECT_EQ(run("parvex.upgrade " + materialId + " " + group.GetIdentity()), ZTRC_FAILED);
    std::map<std::string, CZtUser_Item> clips = clipsOf(material);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips.count("noise"), 1u);
    EXPECT_NE(intChannel(material, "Vdl.Refresh"), refresh);
    EXPECT_EQ(CZtUser_Scene(scene.get()).ItemCount(CZtUser_SceneService().ItemType("ParvexOutput")), 1u);
}

TEST_F(UpgradeTest, RefusedUpgradesChangeNothing)
{
    makeOldScene(record({{"noise", {"OldNoise001", ""}}}));
    CZtUser_Item material = find(materialId);
    CZtUser_Item unregistered = make("Parvex");
    // A shader group beside the old one, which does not hold the material item.
    // (The fixture's items belong to the saved scene: the loaded one is reached by identity.)
    CZtUser_Item loadedRender = find(render.GetIdentity());
    CZtUser_Item foreign = make("mask");
    ASSERT_EQ(foreign.SetParent(loadedRender), ZT_OK);
    // A material of this release, with its archive but no older-release record, in a
    // group of its own.
    CZtUser_Item current = loaded("showcase.pvxar");
    CZtUser_Item currentGroup = make("mask");
    ASSERT_EQ(currentGroup.SetParent(loadedRender), ZT_OK);
    ASSERT_EQ(current.SetParent(currentGroup), ZT_OK);
    struct Row {
        const char* name;
        std::string text;
        ZtResult result;
    };
    const Row rows[] = {
        {"a group that is no shader group", "parvex.upgrade " + materialId + " " + other.GetIdentity(), ZTRC_FAILED},
        {"the render item", "parvex.upgrade " + materialId + " " + render.GetIdentity(), ZTRC_FAILED},
        {"the material item itself", "parvex.upgrade " + materialId + " " + materialId, ZTRC_FAILED},
        {"a foreign group", "parvex.upgrade " + materialId + " " + foreign.GetIdentity(), ZTRC_FAILED},
        {"the group of another material", "parvex.upgrade " + materialId + " " + currentGroup.GetIdentity(),
            ZTRC_FAILED},
        {"no material registered", "parvex.upgrade " + unregistered.GetIdentity() + " " + group.GetIdentity(),
            ZTRC_FAILED},
        {"no older-release record", "parvex.upgrade " + current.GetIdentity() + " " + currentGroup.GetIdentity(),
            ZTRC_FAILED},
        {"a shader as the material", "parvex.upgrade " + other.GetIdentity() + " " + group.GetIdentity(),
            ZTRC_INVALIDARG},
        {"no group", "parvex.upgrade " + materialId, ZTRC_INVALIDARG},
        {"a group that names no item", "parvex.upgrade " + materialId + " NoSuchGroup001", ZTRC_INVALIDARG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run(row.text), row.result);
        for (const CZtUser_Item& kept : {group, inner, other, material, foreign, current, currentGroup})
            EXPECT_TRUE(exists(kept)) << kept.GetIdentity();
        EXPECT_TRUE(clipsOf(material).empty());
    }
    // A group that holds the material item and another one: the other would go with it.
    CZtUser_Item stranger = make("Parvex");
    ASSERT_EQ(stranger.SetParent(find(inner.GetIdentity())), ZT_OK);
    for (const CZtUser_Item& holder : {group, inner}) {
        EXPECT_EQ(run("parvex.upgrade " + materialId + " " + holder.GetIdentity()), ZTRC_FAILED);
        for (const CZtUser_Item& kept : {group, inner, other, material, stranger})
            EXPECT_TRUE(exists(kept)) << kept.GetIdentity();
    }
    // Without it, the inner group, which holds the material item, is taken.
    ASSERT_EQ(stranger.SetParent(loadedRender), ZT_OK);
    EXPECT_EQ(run("parvex.upgrade " + materialId + " " + inner.GetIdentity()), ZT_OK);
    EXPECT_FALSE(exists(inner));
    EXPECT_TRUE(exists(group));
    EXPECT_EQ(clipsOf(material).size(), 1u);
}

TEST_F(UpgradeTest, UpgradedItemIsNotUpgradedAgain)
{
    makeOldScene(record({{"noise", {"OldNoise001", ""}}}));
    CZtUser_Item material = find(materialId);
    ASSERT_EQ(run("parvex.upgrade " + materialId + " " + group.GetIdentity()), ZT_OK);
    CZtUser_Item newGroup;
    ASSERT_TRUE(material.GetParent(newGroup));
    ASSERT_EQ(clipsOf(material).size(), 1u);

    // Again with its new group, also once the scene was saved and loaded.
    const std::string text = "parvex.upgrade " + materialId + " " + newGroup.GetIdentity();
    const std::string path = save("upgraded.zsc");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the upgrade" : "after a reload");
        const std::string before = save("before.zsc");
        EXPECT_EQ(run(text), ZTRC_FAILED);
        const std::string after = save("after.zsc");
        std::stringstream first, second;
        first << std::ifstream(before).rdbuf();
        second << std::ifstream(after).rdbuf();
        EXPECT_EQ(first.str(), second.str());
        material = find(materialId);
        ASSERT_EQ(clipsOf(material).size(), 1u);
        EXPECT_EQ(queryInt("parvex.activate " + materialId + " noise Activated:?"), 1);
        if (pass == 0) {
            ASSERT_EQ(host->closeScene(*scene), ZT_OK);
            open(path);
        }
    }
}

TEST_F(SceneRecoveryTest, LegacyValueCopiesTheRecordItRead)
{
    zt::ServerFactory* factory = module().server("Vdl.DataSrv");
    ASSERT_NE(factory, nullptr);
    legacyblob::Record record;
    record.pvxarPath = sample("showcase.pvxar");
    record.outputs = {{"noise", {"Old001", ""}}};
    const legacyblob::Bytes block = legacyblob::block(legacyblob::archive(record));

    zolt::Ref<zt::ServerObject> original = factory->NewObject();
    zolt::Ref<zolt::ByteBlock> in = zolt::makeRef<zolt::ByteBlock>(block);
    ASSERT_EQ(original->Query<IZtStreamIO>()->Read(in.get()), ZT_OK);

    zolt::Ref<zt::ServerObject> copy = factory->NewObject();
    IZtValue* value = copy->Query<IZtValue>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Copy(original.get()), ZT_OK);
    EXPECT_EQ(value->Type(), 0u);
    zolt::Ref<zolt::ByteBlock> out = zolt::makeRef<zolt::ByteBlock>();
    EXPECT_EQ(copy->Query<IZtStreamIO>()->Write(out.get()), ZT_OK);
    EXPECT_EQ(out->bytes(), block);

    // Two items of the older release with the same record convert under keys of their own.
    CZtUser_Item material = make("Parvex");
    CZtUser_Item duplicate = make("Parvex");
    const std::string path = save("copy.zsc");
    std::string reason;
    for (const CZtUser_Item& item : {material, duplicate})
        ASSERT_TRUE(legacyblob::putObjectBlock(path, item.GetIdentity(), "Vdl.InternalData", block, reason)) << reason;
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    open(path);
    const std::string first = textChannel(find(material.GetIdentity()), "pvxName");
    const std::string second = textChannel(find(duplicate.GetIdentity()), "pvxName");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(registered(find(material.GetIdentity())));
    EXPECT_TRUE(registered(find(duplicate.GetIdentity())));
}

// A still clip given an image file feeds the material's image input. Saved and loaded,
// the clip has its image again and the bake writes the same bytes; when the file is gone
// by the next load, the load says so and the clip keeps the file.
TEST_F(SceneRecoveryTest, StillClipImageSurvivesTheSceneFile)
{
    CZtUser_ImageService images;
    CZtUser_Image pattern;
    ASSERT_EQ(images.New(pattern, 64, 64, 4, 0), ZT_OK);
    CZtUser_ImageWrite write(pattern);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const unsigned char pixel[4] = {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                                            static_cast<unsigned char>(x ^ y), 255};
            write.SetPixel(x, y, 4, pixel);
        }
    const std::string still = folder + "/stencil.tga";
    ASSERT_EQ(images.Save(pattern, still.c_str(), "$Targa", nullptr), ZT_OK);

    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    CZtUser_Item clip = make("videoStill");
    const std::string clipId = clip.GetIdentity();
    ZtResult rc = ZTRC_FAILED;
    std::string reason;
    zolt::Ref<zolt::StillImageFilter> filter = zolt::StillImageFilter::fromFile(host->aliases(), still, rc, reason);
    ASSERT_EQ(rc, ZT_OK) << reason;
    ASSERT_EQ(scene->writeChannel(*clip.raw(), clip.ChannelIndex("imageStack"), "edit", 0.0,
                  zolt::Value::object(filter)), ZT_OK);
    CZtUser_ItemGraph reference;
    ASSERT_TRUE(reference.from(material, "reference"));
    ASSERT_EQ(reference.AddLink(clip, material), ZT_OK);
    ASSERT_EQ(run("item.channel stencil " + clipId + " item:" + id), ZT_OK);
    ASSERT_EQ(run("parvex.activate " + id + " stencil"), ZT_OK);
    host->evaluator().settle();

    const auto bakedBytes = [&](const CZtUser_Item& item, const std::string& name) {
        const std::vector<std::string> files = bake(item, name);
        EXPECT_EQ(files.size(), 1u);
        std::stringstream bytes;
        if (!files.empty())
            bytes << std::ifstream(folder + "/" + name + "/" + files[0], std::ios::binary).rdbuf();
        return bytes.str();
    };
    const std::string before = bakedBytes(material, "before");
    ASSERT_GT(before.size(), 18u);
    // The bake shows the clip's pattern, not the grey an input without an image gives.
    EXPECT_NE(before.find_first_not_of(before[before.size() - 1], 18), std::string::npos);

    const std::string path = save("still.zsc");
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    material.clear();
    clip.clear();
    std::vector<std::string> problems;
    zolt::Ref<zolt::Scene> reopened = zolt::SceneFile::load(*host, path, reason, &problems);
    ASSERT_TRUE(reopened) << reason;
    scene = reopened;
    host->evaluator().settle();
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(bakedBytes(find(id), "after") == before) << "the bake after the reload differs";

    // The file is gone at the next load: the load goes on, names the file, and the clip
    // keeps the file for the next save.
    ASSERT_EQ(std::remove(still.c_str()), 0);
    const std::string again = save("still-again.zsc");
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    reopened = zolt::SceneFile::load(*host, again, reason, &problems);
    ASSERT_TRUE(reopened) << reason;
    scene = reopened;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(clipId), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(still), std::string::npos) << problems[0];
    CZtUser_Item missing = find(clipId);
    const zolt::Channel* stack = missing.raw()->channel(missing.ChannelIndex("imageStack"));
    ASSERT_NE(stack, nullptr);
    auto* kept = dynamic_cast<zolt::StillImageFilter*>(stack->read(zolt::ChannelLayer::Edit, 0.0).object().get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->file(), still);
    EXPECT_EQ(kept->image(), nullptr);
}

// Every text of a scene that holds an archive declared ISO-8859-1: item names, channel
// names and user names, and string values.
static std::string everyText(zolt::Scene& scene)
{
    std::string out;
    for (int i = 0; i < scene.itemCount(); ++i) {
        const zolt::Item& item = *scene.item(i);
        out += item.identity() + " [" + item.name() + "] [" + item.uniqueName() + "]\n";
        for (int c = 0; c < item.channelCount(); ++c) {
            const zolt::Channel& channel = *item.channel(c);
            const zolt::ChannelDef& def = channel.def();
            out += "  " + def.name + " [" + def.userName + "]";
            // The key differs after the reload (the test gives the material a new key), and
            // so do the temporary export files, which are made anew.
            if (def.type == zolt::ChannelType::String && def.name != "pvxName" && def.name != "Autoexport.Path")
                out += " = [" + channel.read(zolt::ChannelLayer::Edit, 0.0).text() + "]";
            out += "\n";
        }
    }
    return out;
}

// A scene whose names came from a Latin-1 archive, saved and loaded: every name and value
// comes back byte for byte (before, the file was declared UTF-8 around Latin-1 bytes and
// no longer loaded).
TEST_F(SceneRecoveryTest, LatinOneNamesComeBackByteForByte)
{
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(fixture("latin1.pvxar"))), ZT_OK);
    ASSERT_EQ(run("parvex.activate " + id + " couleur"), ZT_OK);
    ASSERT_EQ(run("parvex.activate " + id + " " + zt::Quote("rugosit\xe9")), ZT_OK);
    host->evaluator().settle();
    const std::string before = everyText(*scene);
    for (const char* latin : {"[Teinte ros\xe9" "e", "[Cr\xe8me br\xfbl\xe9" "e]", "output_rugosit\xe9"})
        EXPECT_NE(before.find(latin), std::string::npos) << latin << "\n" << before;

    const std::string path = save("latin1.zsc");
    std::stringstream file;
    file << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(file.str().rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", 0), 0u);
    closeWithFreshKey(path, textChannel(material, "pvxName"));
    material.clear();
    open(path);
    EXPECT_EQ(everyText(*scene), before);
    EXPECT_EQ(queryInt("parvex.activate " + id + " " + zt::Quote("rugosit\xe9") + " Activated:?"), 1);
}

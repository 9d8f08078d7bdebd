// A material whose archive lost outputs since they were switched on, read again by
// "parvex.load" or brought back by a scene load: the outputs it lost are switched off
// (no clip, state 0, their layers kept), the others stay on, and the bake writes them.

#include <filesystem>
#include <map>
#include <set>

#include "../ScratchFolder.h"
#include "OutputsFixture.h"
#include "zolt/core/SceneFile.h"

namespace {

namespace fs = std::filesystem;

// Outputs switched on while the archive had them all; the archive that replaces it keeps
// only the first two.
const char* const kKept[] = {"rgba_basecolor", "l_roughness"};
const char* const kLost[] = {"rgba_diffuse", "l16_height"};

class VanishedOutputsTest : public OutputsFixture {
protected:
    void SetUp() override
    {
        OutputsFixture::SetUp();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
        archive = (folder / "material.pvxar").string();
        fs::copy_file(fixture("colours.pvxar"), archive);
    }

    // The material's archive file now holds the material without the lost outputs.
    void loseOutputs() { fs::copy_file(fixture("colours-fewer.pvxar"), archive, fs::copy_options::overwrite_existing); }

    // Bakes into a fresh folder; the names of the files written.
    std::set<std::string> bake(const CZtUser_Item& material, ZtResult& result)
    {
        const fs::path into = folder / ("bake" + std::to_string(++bakes));
        fs::create_directory(into);
        host->dialogs().queueAnswer(zolt::DialogAnswer::folder(into.string()));
        result = run("parvex.bake " + material.GetIdentity());
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(into))
            names.insert(entry.path().filename().string());
        return names;
    }

    int activated(const CZtUser_Item& material, const std::string& id)
    {
        return queryInt("parvex.activate " + material.GetIdentity() + " " + id + " ?");
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    std::string archive;
    int bakes = 0;
};

} // namespace

TEST_F(VanishedOutputsTest, LostOutputsAreSwitchedOffAndTheOthersBake)
{
    const struct {
        const char* how;
        bool sceneLoad; // the scene is saved and loaded again, else the archive is reloaded
    } cases[] = {
        {"parvex.load of the same material again", false},
        {"a scene load", true},
    };
    for (const auto& how : cases) {
        SCOPED_TRACE(how.how);
        fs::copy_file(fixture("colours.pvxar"), archive, fs::copy_options::overwrite_existing);
        CZtUser_Item material = loaded(archive);
        const std::string id = material.GetIdentity();
        std::map<std::string, std::string> layers;
        for (const char* output : kKept)
            ASSERT_EQ(run("parvex.activate " + id + " " + output), ZT_OK) << output;
        for (const char* output : kLost) {
            ASSERT_EQ(run("parvex.activate " + id + " " + output), ZT_OK) << output;
            layers[output] = text(material, std::string("outmap_") + output);
            ASSERT_NE(layers[output], "--");
        }

        loseOutputs();
        if (how.sceneLoad) {
            saveAndReload((folder / "material.zsc").string());
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(id, material));
        } else {
            ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(archive)), ZT_OK);
        }

        for (const char* output : kKept) {
            SCOPED_TRACE(output);
            EXPECT_EQ(activated(material, output), 1);
            EXPECT_TRUE(clipOf(material, output).test());
        }
        for (const char* output : kLost) {
            SCOPED_TRACE(output);
            EXPECT_EQ(activated(material, output), 0);
            EXPECT_EQ(state(material, output), 0);
            EXPECT_FALSE(clipOf(material, output).test()) << "a clip without an image stays";
            // The layer stays, recorded for the output, should the archive bring it back.
            CZtUser_Item layer;
            EXPECT_TRUE(CZtUser_Scene(scene.get()).GetItem(layers[output], layer));
            EXPECT_EQ(text(material, std::string("outmap_") + output), layers[output]);
        }
        ZtResult result = ZTRC_FAILED;
        EXPECT_EQ(bake(material, result), (std::set<std::string>{"Colours_l_roughness.tga", "Colours_rgba_basecolor.tga"}));
        EXPECT_EQ(result, ZT_OK);

        // The archive brings the outputs back: each shows again in its own layer.
        if (!how.sceneLoad) {
            fs::copy_file(fixture("colours.pvxar"), archive, fs::copy_options::overwrite_existing);
            ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(archive)), ZT_OK);
            for (const char* output : kLost) {
                SCOPED_TRACE(output);
                ASSERT_EQ(run("parvex.activate " + id + " " + output), ZT_OK);
                EXPECT_EQ(text(material, std::string("outmap_") + output), layers[output]);
            }
            EXPECT_EQ(bake(material, result).size(), 4u);
            EXPECT_EQ(result, ZT_OK);
        }
    }
}

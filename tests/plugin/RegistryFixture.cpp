/*
 * Test helpers for the registry. SetUp runs the material fixture first and then takes the
 * process's single registry, and load() records each key so that TearDown removes those entries
 * before the material fixture tears the host down. pack() writes a description and its recipes as
 * files in the scratch folder and packs them into a ".pvxar" archive, and manyGraphs() builds that
 * description text for n graphs. The remaining helpers wrap single host or registry calls:
 * creating tweak links, writing a channel, grabbing an output image and reading one pixel.
 */
#include "RegistryFixture.h"

#include <fstream>

#include "AssemblyBuilder.h"
#include "zolt/CommandText.h"

// Each input's alteroutputs attribute lists uids of the outputs declared above: "$outputsize"
// names both 1 and 2, "tint" only 1, "level" only 2.
const char* const kFlatXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="500">
  <graphs count="1">
    <graph pkgurl="pkg://tests/flat" label="Flat">
      <outputs count="2">
        <output uid="1" identifier="color" format="0" mipmaps="0">
          <outputgui label="Color"><channels><channel names="baseColor"/></channels></outputgui>
        </output>
        <output uid="2" identifier="level" format="12" mipmaps="0">
          <outputgui label="Level"><channels><channel names="roughness"/></channels></outputgui>
        </output>
      </outputs>
      <inputs count="3">
        <input identifier="$outputsize" uid="10" type="8" default="2,2" alteroutputs="1,2">
          <inputgui label="Output Size" widget="slider"><guislider min="0,0" max="12,12"/></inputgui>
        </input>
        <input identifier="tint" uid="11" type="3" default="0.2,0.4,0.6,1" alteroutputs="1">
          <inputgui label="Tint" widget="color"><guicolor min="0,0,0,0" max="1,1,1,1"/></inputgui>
        </input>
        <input identifier="level" uid="12" type="0" default="0.2" alteroutputs="2">
          <inputgui label="Level" widget="slider"><guislider min="0" max="1"/></inputgui>
        </input>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

// Each recipe names its output by uid and binds the pattern's "color" parameter to an input by
// identifier: output 1 takes "tint", output 2 takes "level".
const char* const kFlatRecipes = R"(<pvxrecipes>
  <recipe output="1" pattern="constant"><param name="color" input="tint"/></recipe>
  <recipe output="2" pattern="constant"><param name="color" input="level"/></recipe>
</pvxrecipes>
)";

void RegistryFixture::SetUp()
{
    MaterialItemFixture::SetUp();
    // pack() and file() write into this folder, so the fixture cannot work without one.
    ASSERT_FALSE(folder.empty());
    // The registry outlives each test, so any entry a test adds stays there unless TearDown
    // removes it through the recorded keys.
    registry = ParvexRegistry::getInstance();
}

void RegistryFixture::TearDown()
{
    // Entries hold host objects: they go before the host.
    for (const std::string& key : keys)
        registry->removeParvex(key);
    MaterialItemFixture::TearDown();
}

std::string RegistryFixture::sample(const std::string& name)
{
    return std::string(PARVEX_SAMPLES_DIR) + "/" + name + ".pvxar";
}

std::string RegistryFixture::fixture(const std::string& name)
{
    return std::string(PARVEX_FIXTURES_DIR) + "/" + name + ".pvxar";
}

std::string RegistryFixture::file(const std::string& name, const std::string& content)
{
    const std::string path = folder + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the path is returned, so pack() reads complete content; a failed write is not checked.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string RegistryFixture::pack(const std::string& name, const std::string& xml, const std::string& recipes)
{
    const std::string archive = folder + "/" + name + ".pvxar";
    // The sources become "<name>.xml" and "<name>.recipes.xml" beside the archive, e.g.
    // pack("many", …) writes folder/many.xml, folder/many.recipes.xml and folder/many.pvxar.
    pvx::pack::packArchive(file(name + ".xml", xml), file(name + ".recipes.xml", recipes), archive);
    return archive;
}

std::string RegistryFixture::manyGraphs(int n)
{
    std::string xml = "<pvxdescription formatversion=\"1.1\" asmuid=\"9\"><graphs count=\"" + std::to_string(n) +
                      "\">";
    std::string recipes = "<pvxrecipes>";
    for (int g = 0; g < n; ++g) {
        // Uids are spread so no two graphs share one: graph g gets output 1000+g, size input 10g+1
        // and seed input 10g+2, e.g. g=0 gives 1000, 1, 2 and g=1 gives 1001, 11, 12.
        const std::string out = std::to_string(1000 + g), size = std::to_string(10 * g + 1),
                          seed = std::to_string(10 * g + 2);
        xml += "<graph pkgurl=\"pkg://tests/g" + std::to_string(g) + "\" label=\"G" + std::to_string(g) + "\">"
               "<outputs count=\"1\"><output uid=\"" + out + "\" identifier=\"color\" format=\"0\"/></outputs>"
               "<inputs count=\"2\">"
               "<input identifier=\"$outputsize\" uid=\"" + size + "\" type=\"8\" default=\"1,1\" alteroutputs=\"" +
               out + "\"/>"
               "<input identifier=\"$randomseed\" uid=\"" + seed + "\" type=\"4\" default=\"0\" alteroutputs=\"" +
               out + "\"/></inputs></graph>";
        // Each graph's single output gets a "noise" recipe whose "seed" parameter reads that
        // graph's "$randomseed".
        recipes += "<recipe output=\"" + out + "\" pattern=\"noise\"><param name=\"seed\" input=\"$randomseed\"/>"
                   "</recipe>";
    }
    // The archive is always named "many", so a second call in the same test overwrites the first
    // archive.
    return pack("many", xml + "</graphs></pvxdescription>", recipes + "</pvxrecipes>");
}

int RegistryFixture::load(const std::string& key, const std::string& path)
{
    return load(material, key, path);
}

int RegistryFixture::load(CZtUser_Item& item, const std::string& key, const std::string& path)
{
    // The key is recorded before addParvex, so TearDown removes it even when the load fails; the
    // set ignores a key loaded twice.
    keys.insert(key);
    return registry->addParvex(item, key, path);
}

void RegistryFixture::setUpTweaks(CZtUser_Item& item, const std::string& key)
{
    Parvora::GraphInstance* graph = registry->getParvexFromName(key);
    ASSERT_NE(graph, nullptr) << key;
    for (const Parvora::InputInstancePtr& input : graph->getInputs()) {
        const std::string id(input->mDesc.mIdentifier.c_str());
        // An empty command means the input gets no link and is skipped; otherwise the command must
        // succeed before syncTweak copies the engine's value in.
        const std::string command = registry->createTweakLink(item, key, id);
        if (command.empty())
            continue;
        runOk(command);
        registry->syncTweak(key, id);
    }
}

void RegistryFixture::write(CZtUser_Item& item, const std::string& channel, const zolt::Value& v)
{
    // A negative index means the item has no such channel; ASSERT here ends only this helper, not
    // the calling test.
    const int index = item.ChannelIndex(channel);
    ASSERT_GE(index, 0) << channel;
    // The value is written at time 0.0 in the "edit" action.
    ASSERT_EQ(scene->writeChannel(*item.raw(), index, "edit", 0.0, v), ZT_OK) << channel;
}

CZtUser_Image RegistryFixture::grab(const std::string& key, const std::string& identifier)
{
    CZtUser_Image image;
    registry->grabImageFromFramework(image, key, identifier);
    return image;
}

unsigned RegistryFixture::rgba(const CZtUser_Image& image, unsigned x, unsigned y)
{
    // The bytes start at zero, so a failed GetPixel yields 0 after the expectation fails.
    unsigned char p[4] = {0, 0, 0, 0};
    EXPECT_EQ(image.GetPixel(x, y, 4, p), ZT_OK) << x << "," << y;
    // p[3] is cast first because it would otherwise promote to int, and 255 << 24 overflows a
    // signed int; e.g. bytes 1, 2, 3, 255 give 0xFF030201.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
}

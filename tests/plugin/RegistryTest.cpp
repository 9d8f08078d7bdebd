// The registry: load results, entries and their output user data, synchronous rendering
// from channel values to host images, and the automatic export.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "RegistryFixture.h"
#include "zolt/ZoltTempFiles.h"

namespace {

using RegistryTest = RegistryFixture;

// Asks the filesystem directly, so a folder at the path also counts as existing.
bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A file that cannot be opened gives an empty vector rather than an error, and the tests use that
// empty result to mean that nothing was written or exported.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Clamps to 0..1 and rounds to the nearest of 256 steps with no colour curve, as a linear channel
// or an alpha holds a value: 0.2 gives 51 and 0.8 gives 204.
unsigned byteOf(float value)
{
    return static_cast<unsigned>(std::lround(std::min(std::max(value, 0.0f), 1.0f) * 255.0f));
}

// A colour value as the image of an sRGB clip (a base colour output) holds it: the engine's
// linear value, encoded once with the sRGB curve and rounded to 8 bits.
unsigned srgbByteOf(float value)
{
    // Clamped first, so values outside 0..1 encode as 0 or 255.
    const double v = std::min(std::max(value, 0.0f), 1.0f);
    // Below the 0.0031308 knee the curve is a straight line and above it a power curve. For
    // example, 0.2 gives 1.055 * 0.2^(1/2.4) - 0.055 ≈ 0.4845, which is 123.5 and rounds to 124
    // (0x7c), and 0.6 gives 203 (0xcb).
    return static_cast<unsigned>(std::lround((v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055) * 255));
}

// The index is key, graph number and identifier joined by '>' with no escaping. Empty parts still
// keep both separators, and the largest unsigned graph number is written out in full.
TEST(RegistryKeys, ButtonIndexJoinsKeyGraphAndIdentifier)
{
    const struct {
        const char* key;
        unsigned graph;
        const char* identifier;
        const char* expected;
    } cases[] = {
        {"K", 0, "normal", "K>0>normal"},
        {"K", 12, "normal", "K>12>normal"},
        {"Parvex001@0x7f00aa", 1, "basecolor", "Parvex001@0x7f00aa>1>basecolor"},
        {"K", 4294967295u, "$randomseed", "K>4294967295>$randomseed"},
        {"", 0, "", ">0>"},
    };
    // Each row checks one joined string, from an ordinary key to the empty and largest-number
    // edges.
    for (const auto& c : cases)
        EXPECT_EQ(getButtonIndex(c.key, c.graph, c.identifier), c.expected);
    // The number is written in plain decimal, with no grouping and no sign.
    EXPECT_EQ(uintToString(0), "0");
    EXPECT_EQ(uintToString(1000000), "1000000");
}

// The cases run in order against one registry, so a case's result depends on what the earlier ones
// left under the same key. For example, "the same again" expects 2 only because "good archive" has
// just loaded that archive under "k".
TEST_F(RegistryTest, LoadResultsFollowTheArchiveAndTheKey)
{
    // A folder with the archive's extension, so the path exists but is not a file.
    std::filesystem::create_directory(folder + "/a-folder.pvxar");
    // A file without read permission (the superuser reads it all the same).
    const std::string locked = folder + "/locked.pvxar";
    std::filesystem::copy_file(sample("bricks"), locked);
    // With no permission bits set, only a process running as the superuser can still open the
    // file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // A superuser reads the locked file anyway, so that case then expects a normal load (0)
    // instead of 4.
    const bool superuser = geteuid() == 0;
    const struct {
        const char* what;
        std::string key;
        std::string path;
        unsigned graphIndexFirst; // set on the key's entry before the load, when it has one
        int expected;
    } cases[] = {
        {"missing file", "k", folder + "/missing.pvxar", 0, 4},
        {"empty file", "k", file("empty.pvxar", ""), 0, 4},
        {"a folder", "k", folder + "/a-folder.pvxar", 0, 4},
        {"no read permission", "locked", locked, 0, superuser ? 0 : 4},
        {"truncated archive", "k", fixture("truncated"), 0, 16},
        {"wrong magic", "k", fixture("wrong_magic"), 0, 16},
        {"no description", "k", fixture("missing_xml"), 0, 16},
        {"description does not parse", "k", fixture("malformed_xml"), 0, 16},
        {"not an archive", "k", file("text.pvxar", "just some text"), 0, 16},
        {"good archive", "k", sample("showcase"), 0, 0},
        {"the same again", "k", sample("showcase"), 0, 2},
        {"another material", "k", sample("bricks"), 0, 10},
        {"the same, second graph current", "k", sample("showcase"), 1, 2},
        {"no graph at the current index", "k", sample("bricks"), 1, 10},
        {"another key", "k2", sample("bricks"), 0, 0},
    };
    // When the key already has an entry, its graph index is set before the load so that the
    // failure path can show the index survives. The state before the load is recorded to compare
    // against afterwards.
    for (const auto& c : cases) {
        if (registry->getParvexFromName(c.key))
            registry->setGraphIndexFromName(c.key, c.graphIndexFirst);
        const Parvora::GraphInstance* before = registry->getParvexFromName(c.key);
        const size_t outputsBefore = registry->getOutputsFromParvex(c.key).size();
        EXPECT_EQ(load(c.key, c.path), c.expected) << c.what;
        // Any nonzero result must leave the entry pointer, its graph index and its output count
        // exactly as they were before the call.
        if (c.expected != 0) {
            EXPECT_EQ(registry->getParvexFromName(c.key), before) << c.what << ": the entry is left as it was";
            // A key with no entry reports graph index 0, so a failed first load under a new key
            // expects 0 whatever the row says.
            EXPECT_EQ(registry->getGraphIndexFromName(c.key), before ? c.graphIndexFirst : 0u) << c.what;
            EXPECT_EQ(registry->getOutputsFromParvex(c.key).size(), outputsBefore) << c.what;
        }
    }
    // Every load under "k" after "good archive" returned nonzero and left the entry alone, so it
    // still holds the showcase archive's two graphs. "k2" holds the single graph loaded from
    // "bricks".
    EXPECT_EQ(registry->getAllInstancesFromName("k").size(), 2u);
    EXPECT_EQ(registry->getAllInstancesFromName("k2").size(), 1u);
}

// The same archive loaded from a byte buffer instead of a path must give one instance per graph,
// in the archive's order.
TEST_F(RegistryTest, ALoadFromBytesRegistersOneInstancePerGraph)
{
    std::vector<unsigned char> bytes = readFile(sample("showcase"));
    keys.insert("bytes");
    // The load returns the same success code, 0, as a load from a path.
    ASSERT_EQ(registry->addParvexFromData(material, "bytes", bytes), 0);
    const ParvexGraphInstances& graphs = registry->getAllInstancesFromName("bytes");
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(std::string(graphs[0]->mDesc->mLabel.c_str()), "Noise Lab");
    EXPECT_EQ(std::string(graphs[1]->mDesc->mLabel.c_str()), "Signals");
    // A fresh entry's current graph is index 0.
    EXPECT_EQ(registry->getParvexFromName("bytes"), graphs[0].get());
    registry->setGraphIndexFromName("bytes", 1);
    EXPECT_EQ(registry->getParvexFromName("bytes"), graphs[1].get());
    // An index past the last graph is accepted, but the current instance then resolves to null
    // instead of being clamped.
    registry->setGraphIndexFromName("bytes", 2);
    EXPECT_EQ(registry->getParvexFromName("bytes"), nullptr) << "no graph at index 2";
    // An empty buffer fails with the same code as a malformed archive read from a file, and it
    // creates no entry.
    EXPECT_EQ(registry->addParvexFromData(material, "none", std::vector<unsigned char>()), 16);
    EXPECT_EQ(registry->getParvexFromName("none"), nullptr);
}

// Walks every output of every graph of the entry, not just the current graph.
TEST_F(RegistryTest, EveryOutputGetsItsOwnUserDataAndTemporaryFile)
{
    ASSERT_EQ(load("k", sample("showcase")), 0);
    ParvexEntry* entry = registry->findEntry("k");
    ASSERT_NE(entry, nullptr);
    std::set<std::string> paths;
    size_t outputs = 0;
    for (const auto& graph : entry->mGraphInstances) {
        for (const Parvora::OutputInstancePtr& output : graph->getOutputs()) {
            ++outputs;
            ParvexOutputUserData* data = ParvexOutputUserData::get(output.get());
            ASSERT_NE(data, nullptr);
            // These are the defaults a fresh output's user data must carry before any activation
            // or map naming.
            EXPECT_EQ(data->mGraphIndex, -1);
            EXPECT_FALSE(data->mRegistryUpdate);
            EXPECT_EQ(data->mMapName, "");
            EXPECT_EQ(data->mEntry, entry);
            // The rfind call with position 0 is a prefix test: each path must start with the
            // temporary folder followed by "zoltpvx".
            EXPECT_EQ(data->mTempPath.rfind(TempFolder() + "/zoltpvx", 0), 0u) << data->mTempPath;
            // The temporary file exists as soon as the output is created, before anything is
            // exported to it.
            EXPECT_TRUE(fileExists(data->mTempPath)) << "the name is reserved by its file";
            paths.insert(data->mTempPath);
        }
    }
    // The two graphs of the showcase archive have five outputs between them.
    EXPECT_EQ(outputs, 5u);
    EXPECT_EQ(paths.size(), outputs) << "every temporary path is distinct";
    // The entry keeps one user data record per output across all graphs.
    EXPECT_EQ(entry->mOutputUserData.size(), outputs);

    // removeParvex returns false when it removed something and true when there was nothing to
    // remove, as the next call shows.
    EXPECT_FALSE(registry->removeParvex("k"));
    // Removing the entry also deletes every output's temporary file.
    for (const std::string& path : paths)
        EXPECT_FALSE(fileExists(path)) << path << " goes with its output";
    EXPECT_TRUE(registry->removeParvex("k")) << "nothing left to erase";
}

// Every registry call below gets a key that was never loaded. Each call must do nothing, return
// its empty or failure value, and leave the loaded key untouched.
TEST_F(RegistryTest, UnregisteredKeysCreateNothing)
{
    // A real entry exists so that calls which take two keys, such as copyChannels, have a known
    // side to act on.
    ASSERT_EQ(load("known", sample("bricks")), 0);
    const std::string key = "unknown";
    EXPECT_EQ(registry->getParvexFromName(key), nullptr);
    EXPECT_TRUE(registry->getAllInstancesFromName(key).empty());
    EXPECT_EQ(registry->getGraphIndexFromName(key), 0u);
    registry->setGraphIndexFromName(key, 3);
    registry->render(key);
    registry->checkAutomaticExport(material);
    // Failure here is -1, whereas syncTweaks and resetTweaks on the same unknown key return 0.
    EXPECT_EQ(registry->activateOutput(key, "basecolor"), -1);
    EXPECT_TRUE(registry->getOutputsFromParvex(key).empty());
    EXPECT_EQ(registry->getOutputFromName(key, 0, "basecolor"), nullptr);
    registry->setOutputToggleState(key, 0, "basecolor", 1);
    registry->turnOffRegistryUpdate(key, key + ">0>basecolor");
    registry->SetMapName(key, key + ">0>basecolor", "map");
    EXPECT_EQ(registry->GetMapName(key, key + ">0>basecolor"), "");
    registry->copyChannels(key, "known");
    registry->copyChannels("known", key);
    EXPECT_EQ(registry->createTweakLink(material, key, "$randomseed"), "");
    EXPECT_EQ(registry->getTweak(key, "$randomseed"), nullptr);
    EXPECT_TRUE(registry->getTweaksFromParvex(key).empty());
    EXPECT_EQ(registry->syncTweak(key, "$randomseed"), -1);
    EXPECT_EQ(registry->syncTweaks(key), 0);
    EXPECT_EQ(registry->resetTweaks(key), 0);
    EXPECT_FALSE(registry->applyTweaks(material, key, 0.0));
    CZtUser_Image image;
    // With no entry, the image is left unset, which test() reports as false.
    registry->grabImageFromFramework(image, key, "basecolor");
    EXPECT_FALSE(image.test());
    EXPECT_TRUE(registry->removeParvex(key));

    // None of the lookups or setters above created an entry as a side effect.
    EXPECT_EQ(registry->findEntry(key), nullptr) << "no lookup made an entry";
    // copyChannels in either direction with the unknown key leaves the known entry's index and
    // outputs unchanged.
    EXPECT_EQ(registry->getGraphIndexFromName("known"), 0u);
    EXPECT_TRUE(registry->getOutputsFromParvex("known").empty());
}

TEST_F(RegistryTest, TheLinkedCpuEngineIsNoGpu)
{
    // The linked engine reports an engine id of 2 and is not a GPU engine.
    EXPECT_EQ(registry->engineVersion().engineId, 2u);
    EXPECT_FALSE(registry->isGPU());
    // The fixture's registry is the process-wide instance.
    EXPECT_EQ(ParvexRegistry::getInstance(), registry);
    // Switching the engine library with a null argument still returns true.
    EXPECT_TRUE(registry->switchEngineLibrary(nullptr));
    // The stored identity and key start empty and read back exactly what was stored.
    EXPECT_EQ(registry->getIdentity(), "");
    registry->storeIdentity("Parvex001");
    registry->storeParvexName("key");
    EXPECT_EQ(registry->getIdentity(), "Parvex001");
    EXPECT_EQ(registry->getParvexName(), "key");
}

// The item whose form was built last is forgotten with its entry only: an item of a later
// scene may come with the same identity, and even the same key, and is another item.
TEST_F(RegistryTest, RemovingTheEntryOfTheFormShownLastForgetsIt)
{
    // Both entries are loaded from the same archive, so only the key tells them apart.
    ASSERT_EQ(load("shown", sample("bricks")), 0);
    ASSERT_EQ(load("other", sample("bricks")), 0);
    registry->storeIdentity("Parvex001");
    registry->storeParvexName("shown");

    // Removing a different entry leaves the stored identity and key alone, even though both
    // entries came from the same archive.
    EXPECT_FALSE(registry->removeParvex("other"));
    EXPECT_EQ(registry->getIdentity(), "Parvex001");
    EXPECT_EQ(registry->getParvexName(), "shown");
    // Removing the entry whose key is stored clears both the stored identity and the stored key.
    EXPECT_FALSE(registry->removeParvex("shown"));
    EXPECT_EQ(registry->getIdentity(), "");
    EXPECT_EQ(registry->getParvexName(), "");
}

TEST_F(RegistryTest, ChannelValuesAtATimeReachTheHostImage)
{
    // The packed "flat" archive gives small outputs whose every pixel holds the tint and level
    // values.
    ASSERT_EQ(load("flat", pack("flat", kFlatXml, kFlatRecipes)), 0);
    // Setting up the tweaks writes the engine's current values into the material's channels, which
    // is why tint.G already reads 0.4.
    setUpTweaks(material, "flat");
    // The first load wrote the engine's defaults into the channels.
    EXPECT_EQ(value(material, "tint.G").type(), zolt::Value::Type::Float);
    double g = 0.0;
    value(material, "tint.G").toFloat(g);
    EXPECT_FLOAT_EQ(g, 0.4f);

    // The rendered defaults, as the engine computed them, encoded for the base colour's
    // sRGB clip (alpha as it is).
    CZtUser_Image color = grab("flat", "color");
    ASSERT_TRUE(color.test());
    EXPECT_EQ(color.Width(), 4u);
    EXPECT_EQ(color.Height(), 4u);
    // Pixels are packed with R in the lowest byte. The colour bytes are sRGB-encoded (124, 170,
    // 203 for 0.2, 0.4, 0.6), while alpha stays a plain 255.
    EXPECT_EQ(rgba(color, 3, 3), srgbByteOf(0.2f) | srgbByteOf(0.4f) << 8 | srgbByteOf(0.6f) << 16 | 0xFFu << 24);

    // Animated channels: the values at time 2 are applied.
    const struct {
        const char* channel;
        double at0, at2;
    } keysSet[] = {{"tint.R", 0.0, 1.0}, {"tint.G", 0.0, 0.0}, {"tint.B", 0.0, 0.6}, {"tint.A", 1.0, 0.2},
                   {"level", 0.0, 0.8}};
    // Each channel gets a key at time 0 and another at time 2, so only evaluation at time 2 yields
    // the at2 values.
    for (const auto& k : keysSet) {
        const int channel = material.ChannelIndex(k.channel);
        ASSERT_GE(channel, 0) << k.channel;
        ASSERT_EQ(scene->setChannelKey(*material.raw(), channel, 0.0, zolt::Value::real(k.at0)), ZT_OK);
        ASSERT_EQ(scene->setChannelKey(*material.raw(), channel, 2.0, zolt::Value::real(k.at2)), ZT_OK);
    }
    // The output size is written without keys, so it holds at every time. For these values the
    // test expects an 8 x 2 image after the render.
    write(material, "outputsize.X", zolt::Value::integer(3));
    write(material, "outputsize.Y", zolt::Value::integer(1));
    // true means at least one engine input changed. A second apply at the same time finds nothing
    // new and returns false.
    EXPECT_TRUE(registry->applyTweaks(material, "flat", 2.0));
    EXPECT_FALSE(registry->applyTweaks(material, "flat", 2.0)) << "nothing changed since";
    // Applying the tweaks changes only the inputs; the image reflects them only after this render.
    registry->render("flat");

    color = grab("flat", "color");
    ASSERT_TRUE(color.test());
    EXPECT_EQ(color.Width(), 8u);
    EXPECT_EQ(color.Height(), 2u);
    // Red 1.0 and green 0.0 encode to 255 and 0 under either curve. Blue 0.6 is sRGB-encoded to
    // 203, while alpha 0.2 stays linear at 51.
    const unsigned expected = 255u | 0u << 8 | srgbByteOf(0.6f) << 16 | byteOf(0.2f) << 24;
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 8; ++x)
            EXPECT_EQ(rgba(color, x, y), expected) << x << "," << y;
    CZtUser_Image level = grab("flat", "level");
    ASSERT_TRUE(level.test());
    EXPECT_EQ(level.Format(), 1);
    unsigned char grey = 0;
    ASSERT_EQ(level.GetPixel(5, 1, 1, &grey), ZT_OK);
    // The level output is linear, so its grey is byteOf(0.8) = 204 with no sRGB curve.
    EXPECT_EQ(grey, byteOf(0.8f));

    // The same request again hands out the same converted image.
    EXPECT_EQ(grab("flat", "color"), color);
}

TEST_F(RegistryTest, AutomaticExportWritesEachActivatedOutputAfterEveryRender)
{
    // Suffix that makes each channel command below act on the material item, whose identity is
    // quoted.
    const std::string id = " item:" + zt::Quote(material.GetIdentity());
    runOk("!channel.create Autoexport.Enabled integer default:0" + id);
    runOk("!channel.create pvxName string" + id);
    // The material's pvxName is set to the key that the archive is loaded under next.
    write(material, "pvxName", zolt::Value::string("auto"));
    ASSERT_EQ(load("auto", pack("flat", kFlatXml, kFlatRecipes)), 0);
    ASSERT_EQ(registry->activateOutput("auto", "color"), 0);
    // An activated output exports to its own temporary path.
    const std::string tga = ParvexOutputUserData::get(registry->getOutputFromName("auto", 0, "color"))->mTempPath;
    const std::string unexported =
        ParvexOutputUserData::get(registry->findEntry("auto")->getCurrentParvex()->getOutputs()[1].get())->mTempPath;
    // The file exists but is still empty, because the switch is off.
    EXPECT_EQ(readFile(tga).size(), 0u) << "off: nothing exported";

    // Off to on: one render, one Targa file per activated output.
    write(material, "Autoexport.Enabled", zolt::Value::integer(1));
    registry->checkAutomaticExport(material);
    std::vector<unsigned char> bytes = readFile(tga);
    // An 18-byte header plus 4 x 4 pixels of 4 bytes each makes 82 bytes.
    ASSERT_EQ(bytes.size(), 18u + 4 * 4 * 4) << "a 4 x 4 32-bit Targa file";
    // The header's third byte holds the image type, here 2.
    EXPECT_EQ(bytes[2], 2) << "uncompressed true colour";
    // Bytes 12 and 13 hold the width, low byte first.
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 4);
    EXPECT_EQ(readFile(unexported).size(), 0u) << "only activated outputs are exported";

    // Unchanged: nothing happens; every render exports again.
    std::filesystem::resize_file(tga, 0);
    // The switch is still on and has not changed since the last check, so the check neither
    // renders nor writes.
    registry->checkAutomaticExport(material);
    EXPECT_EQ(readFile(tga).size(), 0u);
    // While the switch is on, each render writes the export again.
    registry->render("auto");
    EXPECT_EQ(readFile(tga).size(), bytes.size());

    // On to off: nothing rendered or written.
    std::filesystem::resize_file(tga, 0);
    write(material, "Autoexport.Enabled", zolt::Value::integer(0));
    // After the switch is turned off, neither the check nor a later render writes the file.
    registry->checkAutomaticExport(material);
    registry->render("auto");
    EXPECT_EQ(readFile(tga).size(), 0u);

    // The temporary file goes with its output.
    registry->removeParvex("auto");
    // Removal deletes the export file along with the output's other data.
    EXPECT_FALSE(fileExists(tga));
}

TEST_F(RegistryTest, AutomaticExportIsReadFromTheItemWhenLoaded)
{
    const std::string id = " item:" + zt::Quote(material.GetIdentity());
    // The channel's default of 1 means the switch is already on when the archive loads, with no
    // write needed.
    runOk("!channel.create Autoexport.Enabled integer default:1" + id);
    ASSERT_EQ(load("auto", pack("flat", kFlatXml, kFlatRecipes)), 0);
    // The entry picks up the switch at load time.
    EXPECT_TRUE(registry->findEntry("auto")->mAutoExport);
    // Activating exports at once.
    ASSERT_EQ(registry->activateOutput("auto", "level"), 0);
    const std::string tga = ParvexOutputUserData::get(registry->getOutputFromName("auto", 0, "level"))->mTempPath;
    // The level output is exported as a 32-bit 4 x 4 file too, so it has the same 82 bytes as the
    // colour output.
    EXPECT_EQ(readFile(tga).size(), 18u + 4 * 4 * 4);
}

TEST_F(RegistryTest, AutomaticExportWritesOutputsInTheirClipsColourSpaceFromTheFirstWrite)
{
    // The base colour output "color" starts sRGB; its clip, shown by the material as after a
    // scene load, says linear. Every export written holds the tint as linear bytes.
    const std::string id = " item:" + zt::Quote(material.GetIdentity());
    runOk("!channel.create Autoexport.Enabled integer default:0" + id);
    runOk("!channel.create pvxName string" + id);
    CZtUser_Item clip = make("ParvexOutput");
    // The material's "source" graph links the clip to the material, so the clip counts as showing
    // the material's outputs.
    CZtUser_ItemGraph source;
    ASSERT_TRUE(source.from(material, "source"));
    ASSERT_EQ(source.AddLink(clip, material), ZT_OK);
    // The channel is created only when the clip's item type does not already provide it.
    if (clip.ChannelIndex("outputName") < 0)
        createChannels(clip, {"outputName string"});
    write(clip, "outputName", zolt::Value::string("color"));
    // Bytes are in Targa's BGRA order: the linear tint 0.6, 0.4, 0.2 gives 153, 102, 51, followed
    // by an opaque alpha.
    const unsigned char linear[4] = {static_cast<unsigned char>(byteOf(0.6f)),
        static_cast<unsigned char>(byteOf(0.4f)), static_cast<unsigned char>(byteOf(0.2f)), 255};
    // Empty (nothing exported yet), or a 4 x 4 Targa file whose every pixel (BGRA) is linear.
    const auto writtenLinear = [&](const std::string& tga, bool mayBeEmpty) {
        const std::vector<unsigned char> bytes = readFile(tga);
        if (bytes.empty())
            return mayBeEmpty;
        if (bytes.size() != 18u + 4 * 4 * 4)
            return false;
        for (std::size_t at = 18; at < bytes.size(); at += 4)
            if (!std::equal(linear, linear + 4, &bytes[at]))
                return false;
        return true;
    };

    const struct {
        const char* how;
        bool onAtLoad; // the switch is on when the archive loads, else it is turned on at the end
        bool linearAtActivation; // the clip says linear when the output is activated, else only later
    } cases[] = {
        {"activated for a linear clip while the switch is on", true, true},
        {"activated for a linear clip, then the switch turned on", false, true},
        {"the clip made linear after the activation, then the switch turned on", false, false},
    };
    for (const auto& how : cases) {
        SCOPED_TRACE(how.how);
        // The row's index within the array makes each case's key distinct, so each case gets a
        // fresh entry.
        const std::string key = "clipspace" + std::to_string(&how - cases);
        write(material, "pvxName", zolt::Value::string(key));
        write(material, "Autoexport.Enabled", zolt::Value::integer(how.onAtLoad ? 1 : 0));
        // An empty colour space string leaves the clip at the output's own colour space, which is
        // sRGB for "color".
        write(clip, "colorspace", zolt::Value::string(how.linearAtActivation ? "vusk-default:linear" : ""));
        ASSERT_EQ(load(key, pack("flat", kFlatXml, kFlatRecipes)), 0);
        ASSERT_EQ(registry->activateOutput(key, "color"), 0);
        const std::string tga = ParvexOutputUserData::get(registry->getOutputFromName(key, 0, "color"))->mTempPath;
        // When the switch is on, activation exports at once; otherwise the file may still be
        // empty. Either way, no sRGB bytes may appear in it.
        EXPECT_TRUE(writtenLinear(tga, true)) << "the activation exported another colour space";
        // From here on, every case's clip says linear before the export that must appear.
        write(clip, "colorspace", zolt::Value::string("vusk-default:linear"));
        // With the switch already on, a render triggers the export; otherwise turning the switch
        // on and checking it triggers the export.
        if (how.onAtLoad) {
            registry->render(key);
        } else {
            write(material, "Autoexport.Enabled", zolt::Value::integer(1));
            registry->checkAutomaticExport(material);
        }
        EXPECT_TRUE(writtenLinear(tga, false));
        // The entry is removed so that the next case starts without it.
        registry->removeParvex(key);
    }
}

// An output switched on after a scene load follows its clip's colour space, and the clip
// asks for the image before any render: the result that waits was made for the colour space
// of the output's channel use ("color", a base colour, sRGB; "level", a roughness, linear).
// The clip never gets it in another colour space: it gets nothing and the output is computed
// again by the next render, whose image the clip then gets. Through the activation then the
// request (the clip's load, then its filter), and through the request alone (it activates).
TEST_F(RegistryTest, AClipTakesOnlyAResultOfItsOwnColourSpace)
{
    CZtUser_ItemGraph source;
    ASSERT_TRUE(source.from(material, "source"));
    // One clip per output, so each output's colour space can be set on its own.
    std::map<std::string, CZtUser_Item> clips;
    for (const char* output : {"color", "level"}) {
        CZtUser_Item clip = make("ParvexOutput");
        ASSERT_EQ(source.AddLink(clip, material), ZT_OK);
        if (clip.ChannelIndex("outputName") < 0)
            createChannels(clip, {"outputName string"});
        write(clip, "outputName", zolt::Value::string(output));
        clips[output] = clip;
    }

    // The expected pixels trace through the helpers. The linear tint is 0x33, 0x66, 0x99 (51, 102,
    // 153), and its sRGB form is 0x7c, 0xaa, 0xcb. Level grey is byteOf(0.2) = 0x33 when linear
    // and srgbByteOf(0.2) = 0x7c when sRGB.
    const struct {
        const char* name;
        const char* output;
        const char* clipColourSpace;
        bool changed; // the clip's colour space is not the channel use's
        unsigned pixel; // every pixel, RGBA packed R lowest
    } cases[] = {
        {"sRGB to linear", "color", "vusk-default:linear", true, 0xff996633u},
        {"sRGB unchanged", "color", "", false, 0xffcbaa7cu},
        {"linear to sRGB", "level", "", true, 0xff7c7c7cu},
        {"linear unchanged", "level", "vusk-default:linear", false, 0xff333333u},
    };
    // The image must exist, be exactly 4 x 4, and carry the same packed value in every pixel.
    const auto everyPixel = [&](const CZtUser_Image& image, unsigned pixel) {
        if (!image.test() || image.Width() != 4 || image.Height() != 4)
            return false;
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                if (rgba(image, x, y) != pixel)
                    return false;
        return true;
    };
    for (const auto& c : cases) {
        // Each case runs twice: once activated before the grab, and once with the grab alone doing
        // the activation.
        for (bool activatedFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (activatedFirst ? ", activated then asked" : ", asked at once"));
            // The key includes the order and the row's index, so each of the eight runs loads its
            // own entry.
            const std::string key = std::string("space-") + c.output + (activatedFirst ? "-a" : "-b") +
                std::to_string(&c - cases);
            // The clip's colour space is set before the load, as it would be after a scene load.
            write(clips[c.output], "colorspace", zolt::Value::string(c.clipColourSpace));
            ASSERT_EQ(load(key, pack("flat", kFlatXml, kFlatRecipes)), 0);
            if (activatedFirst) {
                ASSERT_EQ(registry->activateOutput(key, c.output), 0);
            }
            CZtUser_Image image = grab(key, c.output);
            Parvora::OutputInstance* output = registry->getOutputFromName(key, 0, c.output);
            ASSERT_NE(output, nullptr);
            // When the spaces differ, the waiting result is refused. The grab returns no image and
            // marks the output dirty, so the next render computes it again.
            if (c.changed) {
                EXPECT_FALSE(image.test()) << "an image of the other colour space: " << std::hex
                                           << (image.test() ? rgba(image, 0, 0) : 0u);
                EXPECT_TRUE(output->mDirty) << "the output is computed again";
            } else {
                EXPECT_TRUE(everyPixel(image, c.pixel));
            }
            // After the render, every case must hand out the pixels of the clip's own colour
            // space.
            registry->render(key);
            EXPECT_TRUE(everyPixel(grab(key, c.output), c.pixel));
            registry->removeParvex(key);
        }
    }
}

} // namespace

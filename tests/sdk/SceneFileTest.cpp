// Scene files in the host core: object channels made from their value type, a round
// trip that keeps every item, channel definition, value, key, graph order and channel
// link, and refused files that leave the current scene as it was.

#include "HostFixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <stdlib.h>
#include <unistd.h>

#include "zolt/core/SceneFile.h"
#include "zolt/core/TextureLayer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A value of the test value type "test.Bytes".
struct BytesValue : zolt::RefObject {
    // The payload that BytesType writes as a length followed by these bytes, and reads back into.
    Bytes bytes;
};

// Values stored as a length and the bytes; refuses to store "no-save" and to read a
// block that ends early. "unreadable" is stored with a length past its bytes (a type
// whose block does not read back), and a value of another kind (a still image put in
// the channel) as an empty block, as a plug-in value without a stream is.
class BytesType : public zolt::ObjectValueType {
public:
    // Each call makes a new value, so every object channel of this type gets its own object.
    // ObjectChannelsGetValuesOfTheirStorageType checks that two items' pointers differ.
    zolt::Ref<zolt::RefObject> make() override { return zolt::makeRef<BytesValue>(); }
    bool copy(zolt::RefObject& to, zolt::RefObject& from) override
    {
        // Both sides must be BytesValue; a value of any other kind makes copy return false and
        // leaves the target untouched.
        auto* into = dynamic_cast<BytesValue*>(&to);
        auto* source = dynamic_cast<BytesValue*>(&from);
        if (!into || !source)
            return false;
        into->bytes = source->bytes;
        return true;
    }
    bool write(zolt::RefObject& value, zolt::ByteBlock& block) override
    {
        auto* bytes = dynamic_cast<BytesValue*>(&value);
        // Nothing is written for a value of another kind, so its block holds no length for read to
        // find.
        if (!bytes)
            return true;
        const Bytes& b = bytes->bytes;
        // Returning false fails the whole save; SaveAndLoadFiles uses this to check that a failed
        // save leaves the old file as it was.
        if (b == Bytes{'n', 'o', '-', 's', 'a', 'v', 'e'})
            return false;
        const bool unreadable = b == Bytes{'u', 'n', 'r', 'e', 'a', 'd', 'a', 'b', 'l', 'e'};
        // For "unreadable" the stored length is one past the bytes that follow, e.g. 11 for its 10
        // bytes. On reading, n is 11 while only 10 remain, so read refuses.
        block.writeI4(static_cast<std::int32_t>(b.size() + (unreadable ? 1 : 0)));
        block.writeI1(b.data(), b.size());
        return true;
    }
    bool read(zolt::RefObject& value, zolt::ByteBlock& block) override
    {
        auto* bytes = dynamic_cast<BytesValue*>(&value);
        std::int32_t n = 0;
        // Refuses a block with no length, a negative length, or a length longer than what is left,
        // as in the truncated-block case of MalformedFilesAreRefusedAndTheSceneStays.
        if (!bytes || !block.readI4(n) || n < 0 || static_cast<size_t>(n) > block.remaining())
            return false;
        Bytes b(static_cast<size_t>(n));
        block.readI1(b.data(), b.size());
        // The value is replaced only after the whole length has been read, so a refused block
        // leaves the old bytes in place.
        bytes->bytes = std::move(b);
        return true;
    }
};

// Returns null when the item has no channel of that name, or when the channel's Edit value at time
// 0 holds no BytesValue, as for "lost", whose value type the host lacks.
BytesValue* bytesOf(const zolt::Item& item, const std::string& channel)
{
    const zolt::Channel* c = item.channel(item.channelIndex(channel));
    return c ? dynamic_cast<BytesValue*>(c->read(zolt::ChannelLayer::Edit, 0.0).object().get()) : nullptr;
}

// valueType defaults to the channel type's own name; object channels in the fixture overwrite it
// with their registered type.
zolt::ChannelDef def(const std::string& name, zolt::ChannelType type)
{
    zolt::ChannelDef d;
    d.name = name;
    d.type = type;
    d.valueType = zolt::channelTypeName(type);
    return d;
}

// Everything a scene file keeps, as text: items in order with their channels
// (definitions, layers, keys, object bytes), every graph's forward and reverse orders,
// and the channel links.
std::string dump(zolt::Host& host, zolt::Scene& scene)
{
    // The text is compared whole between scenes, so any change in item order, channel order, link
    // order or a single value shows up as a mismatch.
    std::ostringstream out;
    for (int i = 0; i < scene.itemCount(); ++i) {
        zolt::Item& item = *scene.item(i);
        // Names and unique names are bracketed so blanks, empty names and line breaks in them stay
        // visible in the comparison.
        out << "item " << item.identity() << " " << host.itemTypes().type(item.type())->name() << " ["
            << item.name() << "] [" << item.uniqueName() << "]\n";
        for (int c = 0; c < item.channelCount(); ++c) {
            const zolt::Channel& ch = *item.channel(c);
            const zolt::ChannelDef& d = ch.def();
            out << "  " << d.name << " " << zolt::channelTypeName(d.type) << " " << d.valueType << " " << d.storage
                << " user[" << d.userName << "] internal=" << d.internal << " min=" << d.hasMin << ":" << d.minimum
                << " max=" << d.hasMax << ":" << d.maximum << " default=" << d.defaultValue.text() << " vector="
                << d.vectorGroup << "/" << d.vectorMode << "/" << d.component;
            // Object channels show their bytes through encodeBlock, or "none" when no BytesValue
            // is there; all other channels show setup, edit and keys.
            if (d.type == zolt::ChannelType::Object) {
                BytesValue* b = bytesOf(item, d.name);
                out << " object=" << (b ? zolt::SceneFile::encodeBlock(b->bytes) : "none");
            } else {
                out << " setup=[" << ch.read(zolt::ChannelLayer::Setup, 0).text() << "]";
                // The edit value is printed only when one is set, so a channel with no edit value
                // differs from one whose edit equals its setup.
                if (ch.hasEditValue())
                    out << " edit=[" << ch.read(zolt::ChannelLayer::Edit, 0).text() << "]";
                for (const auto& [t, v] : ch.keys())
                    out << " key " << t << "=[" << v.text() << "]";
            }
            out << "\n";
        }
    }
    // For every graph, each item's forward and reverse lists are printed in their stored order, so
    // a load that rebuilt links in another order would not match.
    for (const std::string& name : scene.graphNames()) {
        zolt::ItemGraph& g = *scene.graph(name);
        out << "graph " << name << " hierarchy=" << g.isHierarchy() << "\n";
        for (int i = 0; i < scene.itemCount(); ++i) {
            zolt::Item& item = *scene.item(i);
            out << "  " << item.identity() << " ->";
            for (int f = 0; f < g.forwardCount(item); ++f)
                out << " " << g.forward(item, f)->identity();
            out << " <-";
            for (int r = 0; r < g.reverseCount(item); ++r)
                out << " " << g.reverse(item, r)->identity();
            out << "\n";
        }
    }
    // Channel links are printed in scene order, from driver item and channel to driven item and
    // channel.
    for (const zolt::ChannelLink& l : scene.channelLinks())
        out << "link " << l.driver->identity() << ":" << l.driverChannel << " -> " << l.driven->identity() << ":"
            << l.drivenChannel << "\n";
    return out.str();
}

// A private folder for a test's files, removed with everything in it.
struct ScratchFolder {
    ScratchFolder()
    {
        char pattern[] = "/tmp/scenefiles-XXXXXX";
        // If mkdtemp fails path stays empty; the tests assert it is non-empty before using it, and
        // the destructor then removes nothing.
        if (::mkdtemp(pattern))
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The names of the files beside a file that start with its name and a dot: what a save
// through a temporary file would leave behind.
std::vector<std::string> filesBeside(const std::string& path)
{
    const std::filesystem::path file(path);
    // The trailing dot makes the scene file itself not match: for "kept.zscene" the prefix
    // "kept.zscene." matches "kept.zscene.saving" but not "kept.zscene".
    const std::string prefix = file.filename().string() + ".";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

class SceneFiles : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The value type is registered before the item type that names it, so "data" channels made
        // afterwards get a BytesValue.
        host->valueTypes().define("test.Bytes", zolt::makeRef<BytesType>());
        zolt::ItemTypeRegistry& types = host->itemTypes();
        // thingType keeps the index that define returns; thing() and the later tests create items
        // from it.
        thingType = types.define("bytesThing", "videoStill");
        zolt::ChannelDef data = def("data", zolt::ChannelType::Object);
        // Channel "data" names the registered type through both valueType and storage.
        data.valueType = "+test.Bytes";
        data.storage = "+test.Bytes";
        types.type(thingType)->addChannel(data);
        zolt::ChannelDef lost = def("lost", zolt::ChannelType::Object);
        // "lost" names a type nobody registers, so its channel holds no object; the malformed case
        // "block without type" and the save checks below rely on this.
        lost.valueType = "+nobody";
        types.type(thingType)->addChannel(lost);
        // An integer channel, used for the channel link in fillScene and for the key written
        // straight into storage by keyAt.
        types.type(thingType)->addChannel(def("count", zolt::ChannelType::Integer));
    }

    zolt::Item& thing()
    {
        // The returned reference stays usable only while the scene holds the item; the local Ref
        // is dropped on return.
        zolt::Ref<zolt::Item> item = scene->newItem(thingType);
        EXPECT_TRUE(item);
        return *item;
    }

    // A scene that uses every part of the format.
    void fillScene()
    {
        zolt::Item& a = thing();
        zolt::Item& b = thing();
        zolt::Item& c = *scene->newItem(host->itemTypes().lookup("mask"));
        zolt::Item& d = *scene->newItem(host->itemTypes().lookup("imageMap"));
        // a and b get the same name with quotes, braces, markup and a line break. That exercises
        // escaping, and gives a unique name told apart from the display name.
        scene->setItemName(a, "Name with \"quotes\", {braces} & <markup>\nand a line break");
        scene->setItemName(b, "Name with \"quotes\", {braces} & <markup>\nand a line break");
        // A name with non-ASCII bytes and a tab, which must come back byte for byte.
        scene->setItemName(c, "Gr\xc3\xbcn \t tab");
        // The bytes include zeros and high bytes, so the block encoding must keep both.
        bytesOf(a, "data")->bytes = {0, 1, 0xff, 0, 0x80};
        // An item whose unique name outlived the item it was told apart from.
        zolt::Ref<zolt::Item> first = scene->newItem(host->itemTypes().lookup("mask"));
        zolt::Ref<zolt::Item> second = scene->newItem(host->itemTypes().lookup("mask"));
        scene->setItemName(*first, "Kept");
        scene->setItemName(*second, "Kept");
        // Once first is removed, second keeps "Kept (2)" rather than going back to "Kept"; the
        // round trip must store the unique name, not work it out again.
        scene->removeItem(*first);
        EXPECT_EQ(second->uniqueName(), "Kept (2)");
        // An empty value still has to be written and read back as an empty block, not as "none".
        bytesOf(b, "data")->bytes = {};

        // Every definition field differs from its default here, including a fractional minimum on
        // an integer channel, so the dump catches any field the file drops or rounds.
        zolt::ChannelDef size = def("size.X", zolt::ChannelType::Integer);
        size.vectorGroup = "size";
        size.vectorMode = "vecXY";
        size.component = 0;
        size.hasMin = size.hasMax = true;
        size.minimum = -2.5;
        size.maximum = 12;
        size.userName = "Size";
        size.defaultValue = zolt::Value::integer(8);
        size.internal = true;
        const int sizeX = scene->addChannel(a, size);
        zolt::ChannelDef label = def("label", zolt::ChannelType::String);
        // Leading, inner double and trailing blanks in a default must survive without being
        // trimmed.
        label.defaultValue = zolt::Value::string("  two  blanks ");
        const int labelIndex = scene->addChannel(a, label);
        const int ratio = scene->addChannel(a, def("ratio", zolt::ChannelType::Float));
        const int flag = scene->addChannel(c, def("flag", zolt::ChannelType::Boolean));

        scene->writeChannel(a, sizeX, "setup", 0, zolt::Value::integer(-3));
        // Line break, tab, quote, text that looks like an entity and non-ASCII bytes: the loader
        // must give back the literal "&amp;", not "&".
        scene->writeChannel(a, labelIndex, "edit", 0, zolt::Value::string("line\nbreak\ttab \"q\" &amp; \xe2\x82\xac"));
        scene->writeChannel(a, ratio, "setup", 0, zolt::Value::real(0.1));
        // An infinite edit value and keys at 1/3 and -1e-300 check that reals keep full precision
        // and special values.
        scene->writeChannel(a, ratio, "edit", 0, zolt::Value::real(-std::numeric_limits<double>::infinity()));
        scene->setChannelKey(a, ratio, 0.5, zolt::Value::real(1.0 / 3.0));
        scene->setChannelKey(a, ratio, 1.25, zolt::Value::real(-1e-300));
        scene->writeChannel(c, flag, "edit", 0, zolt::Value::integer(1));
        // "ptag" is not added here, so it comes with the mask type itself; channelIndex finds it.
        scene->writeChannel(c, c.channelIndex("ptag"), "edit", 0, zolt::Value::string("ptag text"));

        // Reverse orders that differ from the order the links were made in.
        zolt::ItemGraph& source = *scene->graph("source");
        source.addLink(a, c);
        source.addLink(b, c);
        // setLink sets places explicitly, so the stored orders differ from creation order; the
        // file must keep places rather than replay the order of creation.
        source.setLink(d, 0, c, 0);
        source.addLink(a, d);
        zolt::ItemGraph& parent = *scene->graph("parent");
        zolt::Item& render = *scene->findItem("Render");
        // In the parent graph c goes under Render and a and b under c, with places -1 and 0,
        // giving an order that only explicit places reproduce.
        parent.setLink(c, 0, render, 0);
        parent.setLink(a, 0, c, -1);
        parent.setLink(b, 0, c, 0);
        scene->graph("itemGroups")->addLink(d, a);
        // A graph the scene did not have before; the loader must recreate it, with the kind it was
        // made with, which the dump shows.
        scene->addGraph("custom", true).addLink(b, d);

        // Two channel links, one between the bytesThing items' "count" channels and one from c's
        // added boolean to d's "invert"; both must come back in the dump.
        EXPECT_EQ(scene->linkChannels(a, a.channelIndex("count"), b, b.channelIndex("count")), ZT_OK);
        EXPECT_EQ(scene->linkChannels(c, flag, d, d.channelIndex("invert")), ZT_OK);
    }

    int thingType = -1;
};

} // namespace

TEST_F(SceneFiles, ObjectChannelsGetValuesOfTheirStorageType)
{
    zolt::Item& a = thing();
    zolt::Item& b = thing();
    ASSERT_NE(bytesOf(a, "data"), nullptr);
    ASSERT_NE(bytesOf(b, "data"), nullptr);
    // Different pointers show each item got its own value, not a shared one.
    EXPECT_NE(bytesOf(a, "data"), bytesOf(b, "data"));
    // A value type the host does not know leaves the channel without an object.
    EXPECT_FALSE(a.channel(a.channelIndex("lost"))->read(zolt::ChannelLayer::Edit, 0).object());

    // Channels added later get their value too.
    zolt::ChannelDef more = def("more", zolt::ChannelType::Object);
    more.valueType = "test.Bytes";
    // addChannel returns the index, whose def().name gives the name back. A valueType without the
    // leading "+" still yields an object.
    EXPECT_NE(bytesOf(a, a.channel(scene->addChannel(a, more))->def().name), nullptr);
}

TEST_F(SceneFiles, RoundTripKeepsEveryItemChannelLinkAndOrder)
{
    fillScene();
    const std::string before = dump(*host, *scene);
    std::string text, reason;
    ASSERT_TRUE(zolt::SceneFile::write(*scene, text, reason)) << reason;

    // read builds a new scene and makes it current; the fixture's scene stays registered beside
    // it.
    zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(*host, text, reason);
    ASSERT_TRUE(loaded) << reason;
    EXPECT_EQ(host->currentScene(), loaded.get());
    EXPECT_EQ(dump(*host, *loaded), before);
    // The loaded image-map layer has its locator back (the package made none of its own).
    zolt::Item* layer = loaded->findItem("imageMap001");
    ASSERT_NE(layer, nullptr);
    auto* texture = dynamic_cast<zolt::TextureLayer*>(layer->instance().get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->locator(), loaded->findItem("txtrLocator001"));
    // The format is stable: the loaded scene saves to the same text.
    std::string again;
    // Writing the loaded scene again must give the same text byte for byte, so nothing is
    // reordered or reformatted on load.
    ASSERT_TRUE(zolt::SceneFile::write(*loaded, again, reason)) << reason;
    EXPECT_EQ(again, text);

    // Loaded twice: two scenes with the same identities, each its own items and values.
    zolt::Ref<zolt::Scene> second = zolt::SceneFile::read(*host, text, reason);
    ASSERT_TRUE(second) << reason;
    // Three scenes: the fixture's, loaded, and second.
    EXPECT_EQ(host->scenes().size(), 3u);
    EXPECT_EQ(dump(*host, *second), before);
    // Index 3 holds the item whose data fillScene set to {0, 1, 0xff, 0, 0x80}, as the check on
    // second confirms.
    zolt::Item* first = loaded->item(3);
    ASSERT_NE(first, nullptr);
    // Changing loaded's bytes must leave second's as they were: the two loads share no value
    // objects.
    bytesOf(*first, "data")->bytes = {7};
    EXPECT_EQ(bytesOf(*second->item(3), "data")->bytes, (Bytes{0, 1, 0xff, 0, 0x80}));
}

TEST_F(SceneFiles, SaveAndLoadFiles)
{
    fillScene();
    const std::string path = ::testing::TempDir() + "scenefiles-save.zscene";
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
    zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(loaded) << reason;
    EXPECT_EQ(dump(*host, *loaded), dump(*host, *scene));

    // A value that refuses to be written fails the save and leaves the file as it was.
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "no-save" makes BytesType::write return false, so the save fails partway through writing.
    bytesOf(*loaded->item(3), "data")->bytes = {'n', 'o', '-', 's', 'a', 'v', 'e'};
    EXPECT_FALSE(zolt::SceneFile::save(*loaded, path, reason));
    EXPECT_NE(reason.find("could not be written"), std::string::npos) << reason;
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), saved);
    // Neither a changed target nor a leftover beside it: the save writes elsewhere first and
    // removes that on failure.
    EXPECT_EQ(filesBeside(path), std::vector<std::string>{}) << "no temporary file is left";

    // A missing folder, a missing file and a folder used as a file each fail with their own reason
    // text.
    EXPECT_FALSE(zolt::SceneFile::save(*scene, ::testing::TempDir() + "no-such-folder/x.zscene", reason));
    EXPECT_NE(reason.find("cannot write"), std::string::npos) << reason;
    EXPECT_FALSE(zolt::SceneFile::load(*host, ::testing::TempDir() + "no-such-file.zscene", reason));
    EXPECT_NE(reason.find("cannot open"), std::string::npos) << reason;
    EXPECT_FALSE(zolt::SceneFile::load(*host, ::testing::TempDir(), reason));
    EXPECT_NE(reason.find(std::strerror(EISDIR)), std::string::npos) << reason;
    std::remove(path.c_str());
}

TEST_F(SceneFiles, MalformedFilesAreRefusedAndTheSceneStays)
{
    // head leaves the root open; each case appends what it needs, and the "unclosed" case leaves
    // it open on purpose.
    const std::string head = "<zoltScene version=\"1\">";
    const std::string thingItem = "<item identity=\"bytesThing001\" type=\"bytesThing\" name=\"T\">";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "malformed XML"},
        {"not xml", "hello", "malformed XML"},
        {"nested too deep", head + [] {
             std::string deep;
             for (int i = 0; i < 5000; ++i)
                 deep += "<item>";
             return deep;
         }(), "refused XML"},
        {"cut inside a character", head + "<item identity=\"m001\" type=\"mask\" name=\"\xe2\x82", "malformed XML"},
        {"unclosed", head + "<item identity=\"a001\" type=\"mask\">", "malformed XML"},
        {"other root", "<scene version=\"1\"/>", "not a scene file"},
        {"no version", "<zoltScene/>", "unsupported scene file version"},
        {"newer version", "<zoltScene version=\"2\"/>", "unsupported scene file version \"2\""},
        {"unknown element", head + "<camera/></zoltScene>", "unknown element <camera>"},
        {"unknown item type", head + "<item identity=\"x001\" type=\"teapot\"/></zoltScene>", "unknown item type teapot"},
        {"bad identity", head + "<item identity=\"has blank001\" type=\"mask\"/></zoltScene>", "not a valid identity"},
        {"identity twice", head + "<item identity=\"m001\" type=\"mask\"/><item identity=\"m001\" type=\"mask\"/></zoltScene>",
            "used twice"},
        {"item without type", head + "<item identity=\"m001\"/></zoltScene>", "has no type"},
        {"channel type", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"c\" type=\"vector\"/></item></zoltScene>",
            "unknown channel type vector"},
        {"channel type clash", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"ptag\" type=\"integer\"/></item></zoltScene>",
            "has this channel as string"},
        {"value of wrong kind", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"n\" type=\"integer\" setup=\"x\"/></item></zoltScene>",
            "\"x\" is no integer"},
        {"float limit", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"n\" type=\"float\" min=\"low\"/></item></zoltScene>",
            "\"low\" is no number"},
        {"key without time", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"n\" type=\"float\"><key value=\"1\"/></channel></item></zoltScene>",
            "a key needs a finite time"},
        {"key at no time", head + "<item identity=\"m001\" type=\"mask\"><channel name=\"n\" type=\"float\"><key time=\"nan\" value=\"1\"/></channel></item></zoltScene>",
            "a key needs a finite time"},
        {"bad block", head + thingItem + "<channel name=\"data\" type=\"object\" block=\"0g\"/></item></zoltScene>", "not hex"},
        {"truncated block", head + thingItem + "<channel name=\"data\" type=\"object\" block=\"05000000aabb\"/></item></zoltScene>",
            "refused its stored value"},
        {"block without type", head + thingItem + "<channel name=\"lost\" type=\"object\" block=\"\"/></item></zoltScene>",
            "no value type +nobody"},
        {"link to nobody", head + "<item identity=\"m001\" type=\"mask\"/><graph name=\"source\"><link from=\"m001\" to=\"m002\" at=\"0\"/></graph></zoltScene>",
            "no item m002"},
        {"link without place", head + "<item identity=\"m001\" type=\"mask\"/><item identity=\"m002\" type=\"mask\"/>"
            "<graph name=\"source\"><link from=\"m001\" to=\"m002\"/></graph></zoltScene>", "needs its place"},
        {"link twice", head + "<item identity=\"m001\" type=\"mask\"/><item identity=\"m002\" type=\"mask\"/>"
            "<graph name=\"source\"><link from=\"m001\" to=\"m002\" at=\"0\"/><link from=\"m001\" to=\"m002\" at=\"1\"/></graph></zoltScene>",
            "has this link already"},
        {"hierarchy cycle", head + "<item identity=\"m001\" type=\"mask\"/><item identity=\"m002\" type=\"mask\"/>"
            "<graph name=\"parent\" hierarchy=\"1\"><link from=\"m001\" to=\"m002\" at=\"0\"/><link from=\"m002\" to=\"m001\" at=\"0\"/></graph></zoltScene>",
            "refused the link"},
        {"graph kind", head + "<graph name=\"parent\"/></zoltScene>", "is a hierarchy"},
        {"channel link to a missing channel", head + "<item identity=\"m001\" type=\"mask\"/><item identity=\"m002\" type=\"mask\"/>"
            "<channelLink driver=\"m001\" driverChannel=\"ptag\" driven=\"m002\" drivenChannel=\"none\"/></zoltScene>",
            "names a channel the item lacks"},
        {"channel link loop", head + "<item identity=\"m001\" type=\"mask\"/>"
            "<channelLink driver=\"m001\" driverChannel=\"ptag\" driven=\"m001\" drivenChannel=\"ptag\"/></zoltScene>",
            "was refused"},
    };

    // A marker item with data {42} makes the dump include an object value, so any change to the
    // current scene during a refused read is caught.
    zolt::Item& marker = thing();
    bytesOf(marker, "data")->bytes = {42};
    const std::string before = dump(*host, *scene);
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(zolt::SceneFile::read(*host, c.text, reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(host->currentScene(), scene.get()) << c.name;
        EXPECT_EQ(host->scenes().size(), 1u) << c.name;
        // A refused read leaves the current scene, the scene count and the scene's content as they
        // were, so read must build its scene apart and discard it on failure.
        EXPECT_EQ(dump(*host, *scene), before) << c.name;
    }
}

TEST_F(SceneFiles, TruncatedFilesAreRefused)
{
    fillScene();
    std::string text, reason;
    ASSERT_TRUE(zolt::SceneFile::write(*scene, text, reason)) << reason;
    const std::string end = "</zoltScene>";
    const size_t whole = text.rfind(end);
    ASSERT_NE(whole, std::string::npos);
    // Cuts at 0, 7, 14 and so on, up to one byte short of the end of "</zoltScene>", so every cut
    // drops at least the closing ">".
    for (size_t cut = 0; cut < whole + end.size() - 1; cut += 7) {
        EXPECT_FALSE(zolt::SceneFile::read(*host, text.substr(0, cut), reason)) << "cut at " << cut;
        // No partial scene is kept from any cut.
        EXPECT_EQ(host->scenes().size(), 1u);
    }
    EXPECT_EQ(host->currentScene(), scene.get());
}

// Names and values of any bytes: texts from an archive declared ISO-8859-1, mixed with
// UTF-8, broken UTF-8, text that looks like a character reference, control characters.
TEST_F(SceneFiles, TextsOfAnyBytesLoadBackByteForByte)
{
    const struct {
        const char* what;
        std::string text;
        // The files from cases with bytes that are not valid UTF-8 are expected to declare
        // ISO-8859-1; the others declare UTF-8.
        bool utf8; // the file stays UTF-8
    } texts[] = {
        {"Latin-1 label of an archive", "Mortier ros\xe9", false},
        {"UTF-8 and Latin-1 in one text", "Gr\xc3\xbcn ros\xe9 \xe2\x82\xac", false},
        {"a continuation byte alone", "a\x80z", false},
        {"a lead byte at the end", "ends in \xc3", false},
        {"a lead byte before a quote", "\xe9\"\xe9'", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"a reference written as text", "a&#x41;b &#65; &amp; &#xE9;", true},
        {"control characters and line ends", std::string("\x01\x1f\r\n\t\r\r", 7), true},
        {"UTF-8 only", "Gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x98\x80", true},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        zolt::Ref<zolt::Scene> made = host->newScene(false);
        zolt::Item& item = *made->newItem(host->itemTypes().lookup("mask"));
        made->setItemName(item, t.text);
        ASSERT_EQ(made->writeChannel(item, item.channelIndex("ptag"), "edit", 0, zolt::Value::string(t.text)), ZT_OK);
        // The same text is used as a channel name and a user name too, so names go through the
        // same escaping as values.
        zolt::ChannelDef label = def(t.text, zolt::ChannelType::String);
        label.userName = t.text;
        const int labelIndex = made->addChannel(item, label);
        ASSERT_GE(labelIndex, 0);
        ASSERT_EQ(made->writeChannel(item, labelIndex, "setup", 0, zolt::Value::string(t.text)), ZT_OK);

        std::string text, reason;
        ASSERT_TRUE(zolt::SceneFile::write(*made, text, reason)) << reason;
        // rfind with position 0 checks that the text begins with the expected declaration.
        EXPECT_EQ(text.rfind(t.utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                                     : "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", 0), 0u) << text;
        zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(*host, text, reason);
        ASSERT_TRUE(loaded) << reason;
        ASSERT_EQ(loaded->itemCount(), 1);
        EXPECT_EQ(dump(*host, *loaded), dump(*host, *made));
        zolt::Item& back = *loaded->item(0);
        EXPECT_EQ(back.name(), t.text);
        EXPECT_EQ(back.channel(back.channelIndex("ptag"))->read(zolt::ChannelLayer::Edit, 0).text(), t.text);
        // The loaded item must have a channel named exactly by the text, with the same bytes.
        ASSERT_GE(back.channelIndex(t.text), 0);
        EXPECT_EQ(back.channel(back.channelIndex(t.text))->def().userName, t.text);
        std::string again;
        ASSERT_TRUE(zolt::SceneFile::write(*loaded, again, reason)) << reason;
        // A second write of the loaded scene gives the same text, so the encoding chosen is
        // stable.
        EXPECT_EQ(again, text);
    }
}

// A scene file read without a declaration keeps the bytes of its names as they are; saved
// again, it loads back with the same bytes (before, the save declared UTF-8 around them
// and the file no longer loaded).
TEST_F(SceneFiles, AFileWithoutADeclarationSavesAndLoadsAgain)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/latin.zscene";
    // No XML declaration, with high bytes in both the name and a value.
    const std::string old = "<zoltScene version=\"1\"><item identity=\"mask001\" type=\"mask\" name=\"Mortier ros\xe9\">"
                            "<channel name=\"ptag\" type=\"string\" setup=\"gr\xfcn\"/></item></zoltScene>";
    std::string reason;
    zolt::Ref<zolt::Scene> first = zolt::SceneFile::read(*host, old, reason);
    ASSERT_TRUE(first) << reason;
    ASSERT_TRUE(zolt::SceneFile::save(*first, path, reason)) << reason;
    zolt::Ref<zolt::Scene> second = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(second) << reason;
    // The name's bytes come back unchanged after a save and a second load.
    EXPECT_EQ(second->item(0)->name(), "Mortier ros\xe9");
    EXPECT_EQ(dump(*host, *second), dump(*host, *first));
}

// A save writes through a new name of its own: files of the user's beside the scene file,
// under the name earlier saves wrote through ("NAME.saving") or any other, stay as they are,
// a link among them is not followed, the file keeps its permissions and nothing is left.
TEST_F(SceneFiles, ASaveNeitherTakesNorLeavesFilesBesideTheSceneFile)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/kept.zscene";
    const std::string victim = folder.path + "/victim.txt";
    std::ofstream(victim) << "untouched";
    // Files of the user's that a save could pick as its own temporary name; each must keep its
    // content.
    const std::vector<std::string> mine = {"kept.zscene.saving", "kept.zscene.tmp", "kept.zscene.aaaaaa"};
    for (const std::string& name : mine)
        std::ofstream(folder.path + "/" + name) << "mine: " << name;
    // A symbolic link under a name beside the scene file; a save must neither follow it into
    // victim.txt nor replace it.
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".bbbbbb").c_str()), 0);
    fillScene();
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
    // The mode is narrowed by hand after the first save; the 20 saves that follow must keep 0640,
    // checked below.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Each of these saves must go around every name already taken beside the file.
    for (int save = 0; save < 20; ++save)
        ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;

    for (const std::string& name : mine) {
        std::stringstream text;
        text << std::ifstream(folder.path + "/" + name).rdbuf();
        EXPECT_EQ(text.str(), "mine: " + name);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".bbbbbb"));
    std::stringstream text;
    text << std::ifstream(victim).rdbuf();
    EXPECT_EQ(text.str(), "untouched");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    std::vector<std::string> beside = filesBeside(path);
    std::sort(beside.begin(), beside.end());
    // Sorted so the comparison does not depend on directory order; only the user's four entries
    // remain.
    EXPECT_EQ(beside, (std::vector<std::string>{"kept.zscene.aaaaaa", "kept.zscene.bbbbbb", "kept.zscene.saving",
                          "kept.zscene.tmp"}));
    zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(loaded) << reason;
    EXPECT_EQ(dump(*host, *loaded), dump(*host, *scene));
}

// A text the file cannot hold (a zero byte inside a name) fails the save with its reason,
// and the file saved before stays as it was.
TEST_F(SceneFiles, ASaveThatWouldNotLoadBackFailsAndKeepsThePreviousFile)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/kept.zscene";
    zolt::Item& item = *scene->newItem(host->itemTypes().lookup("mask"));
    scene->setItemName(item, "Mortier ros\xe9");
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
    std::stringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();

    // The zero byte is inside the string, so the name is 8 bytes long, as the next line confirms.
    scene->setItemName(item, std::string("cut\0here", 8));
    ASSERT_EQ(item.name().size(), 8u);
    std::string text;
    // write itself refuses, so save fails before the file on disk is touched.
    EXPECT_FALSE(zolt::SceneFile::write(*scene, text, reason));
    EXPECT_FALSE(zolt::SceneFile::save(*scene, path, reason));
    EXPECT_NE(reason.find("would not load back"), std::string::npos) << reason;
    std::stringstream after;
    after << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(after.str(), saved.str());
    EXPECT_EQ(filesBeside(path), std::vector<std::string>{}) << "no temporary file is left";
}

// A scene whose saved text the loader would refuse (a damaged value, a value its type
// does not read back, a key at no finite time) fails the save with the loader's reason,
// and the file saved before stays as it was.
TEST_F(SceneFiles, ASaveTheLoaderWouldRefuseFailsAndKeepsThePreviousFile)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/kept.zscene";
    fillScene();
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
    std::stringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();

    const std::string thingItem = "<zoltScene version=\"1\"><item identity=\"bytesThing001\" type=\"bytesThing\" name=\"T\">";
    // A scene loaded from a damaged file: the still image its empty "file" gives takes
    // the place of the channel's value.
    auto damagedFile = [&](const std::string& channel) {
        std::string why;
        // A file attribute with an empty path on the "data" channel loads, and puts a value of
        // another kind in place of the BytesValue.
        zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(
            *host, thingItem + "<channel name=\"" + channel + "\" type=\"object\" file=\"\"/></item></zoltScene>", why);
        EXPECT_TRUE(loaded) << why;
        return loaded;
    };
    auto thingWith = [&](const Bytes& bytes) {
        zolt::Ref<zolt::Scene> made = host->newScene(false);
        zolt::Item& item = *made->newItem(thingType);
        bytesOf(item, "data")->bytes = bytes;
        return made;
    };
    // Edits refuse such a key: it is put straight into the channel's storage.
    auto keyAt = [&](double time) {
        zolt::Ref<zolt::Scene> made = host->newScene(false);
        zolt::Item& item = *made->newItem(thingType);
        auto* count = const_cast<zolt::Channel*>(item.channel(item.channelIndex("count")));
        EXPECT_TRUE(count->setKey(time, zolt::Value::integer(1)));
        return made;
    };
    const struct {
        const char* what;
        std::function<zolt::Ref<zolt::Scene>()> make;
        const char* reason;
    } cases[] = {
        {"an empty file on a channel of a value type", [&] { return damagedFile("data"); },
            "channel data: the value type refused its stored value"},
        {"a value whose block does not read back", [&] { return thingWith(Bytes{'u', 'n', 'r', 'e', 'a', 'd', 'a', 'b', 'l', 'e'}); },
            "channel data: the value type refused its stored value"},
        {"a key at an infinite time", [&] { return keyAt(std::numeric_limits<double>::infinity()); },
            "a key needs a finite time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zolt::Ref<zolt::Scene> damaged = c.make();
        ASSERT_TRUE(damaged);
        // Saving checks the text by loading it; the count taken here shows that check leaves no
        // scene behind.
        const size_t scenes = host->scenes().size();
        std::string text;
        EXPECT_FALSE(zolt::SceneFile::write(*damaged, text, reason));
        EXPECT_FALSE(zolt::SceneFile::save(*damaged, path, reason));
        EXPECT_NE(reason.find("would not load back"), std::string::npos) << reason;
        // The reason holds both "would not load back" and the loader's own reason for the case.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        std::stringstream after;
        after << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_EQ(after.str(), saved.str());
        EXPECT_EQ(filesBeside(path), std::vector<std::string>{}) << "no temporary file is left";
        EXPECT_EQ(host->scenes().size(), scenes) << "the check adds no scene";
        // The failed save leaves the damaged scene current.
        EXPECT_EQ(host->currentScene(), damaged.get());
    }

    // An empty file on a channel without a value type, and a file on a channel of one,
    // still save and load again.
    for (const std::string& file : {std::string(""), std::string("gone.tga")}) {
        SCOPED_TRACE("file \"" + file + "\"");
        // An empty file on "lost", which has no value type, and a named file on "data" are the two
        // combinations that must still save and load.
        std::string channel = file.empty() ? "lost" : "data";
        zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(
            *host, thingItem + "<channel name=\"" + channel + "\" type=\"object\" file=\"" + file + "\"/></item></zoltScene>", reason);
        ASSERT_TRUE(loaded) << reason;
        ASSERT_TRUE(zolt::SceneFile::save(*loaded, path, reason)) << reason;
        EXPECT_TRUE(zolt::SceneFile::load(*host, path, reason)) << reason;
    }
}

// A path with a zero byte names no file: the system would take the path cut there. Saving
// to {kept.zscene\0x} or loading it is refused, and the file of the cut name is neither
// replaced nor read.
TEST_F(SceneFiles, APathWithAZeroByteIsNeitherWrittenNorRead)
{
    using namespace std::string_literals;
    fillScene();
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string kept = folder.path + "/kept.zscene";
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, kept, reason)) << reason;
    std::stringstream saved;
    saved << std::ifstream(kept, std::ios::binary).rdbuf();
    const size_t scenes = host->scenes().size();

    // A zero byte followed by text, a trailing zero byte, and one in the middle of a new file's
    // name.
    for (const std::string& path : {kept + "\0x"s, kept + "\0"s, folder.path + "/new\0.zscene"s}) {
        // The trace shows what follows the zero byte, which tells the three paths apart.
        SCOPED_TRACE(path.substr(path.find('\0') + 1));
        EXPECT_FALSE(zolt::SceneFile::save(*scene, path, reason));
        EXPECT_NE(reason.find("the path holds a zero byte"), std::string::npos) << reason;
        reason.clear();
        EXPECT_FALSE(zolt::SceneFile::load(*host, path, reason));
        EXPECT_NE(reason.find("the path holds a zero byte"), std::string::npos) << reason;
        std::stringstream after;
        after << std::ifstream(kept, std::ios::binary).rdbuf();
        EXPECT_EQ(after.str(), saved.str());
        // Only kept.zscene is in the folder: no file under the cut name was created and no
        // temporary file was left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()), 1);
        EXPECT_EQ(host->scenes().size(), scenes) << "no scene was loaded";
    }
}

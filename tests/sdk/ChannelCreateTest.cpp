// "!channel.create" in the forms the plug-in runs, and the channels they make.

#include "HostFixture.h"

namespace {

using zolt::ChannelType;
using zolt::Value;

// One channel a form should make. Its group and component are "" and -1 for a plain channel; in a
// vector form, the group is the base name and the component runs 0, 1, 2 in order of the suffixes.
struct Made {
    std::string name;
    ChannelType type;
    Value value; // the stored value right after creation
    std::string group;
    int component;
};

// One command text and every channel it should make. The user name and range are expected alike on
// each made channel, so a vector form's components all share them.
struct CreateCase {
    std::string text; // "%ID%" stands for the item's identity
    std::vector<Made> made;
    std::string userName;
    bool hasMin;
    double min;
    bool hasMax;
    double max;
};

// Replaces each "%ID%" with the item's identity, so the texts can name the item made in SetUp.
std::string fill(std::string text, const std::string& id)
{
    for (size_t at; (at = text.find("%ID%")) != std::string::npos;)
        text.replace(at, 4, id);
    return text;
}

// Each test gets one new Parvex item and keeps its identity for the command texts.
class ChannelCreate : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        item = make("Parvex");
        id = item.GetIdentity();
    }

    CZtUser_Item item;
    std::string id;
};

TEST_F(ChannelCreate, EachFormMakesItsChannels)
{
    // Quotes, braces, a backslash and a newline in the name and user name; after zt::Quote they
    // must be stored as written, not split into extra words such as a second item: argument.
    const std::string hostileName = "a\"b} item:Other001 {c";
    const std::string hostileUser = "x\\y \"z\"\nw";
    const std::vector<CreateCase> cases = {
        {"!channel.create \"roughness\" float useMin:true min:0.0 useMax:true max:1.0 default:0.5 item:%ID% "
         "username:\"Roughness\"",
            {{"roughness", ChannelType::Float, Value::real(0.5), "", -1}}, "Roughness", true, 0.0, true, 1.0},
        {"!channel.create \"scale\" float default:0.3 item:%ID% username:\"Scale\"",
            {{"scale", ChannelType::Float, Value::real(0.3), "", -1}}, "Scale", false, 0, false, 0},
        {"!channel.create \"offset\" float vecXY false item:%ID%  username:\"Offset\"",
            {{"offset.X", ChannelType::Float, Value::real(0), "offset", 0},
                {"offset.Y", ChannelType::Float, Value::real(0), "offset", 1}},
            "Offset", false, 0, false, 0},
        {"!channel.create \"basecolor\" float vecRGB item:%ID%  username:\"Base Color\"",
            {{"basecolor.R", ChannelType::Float, Value::real(0), "basecolor", 0},
                {"basecolor.G", ChannelType::Float, Value::real(0), "basecolor", 1},
                {"basecolor.B", ChannelType::Float, Value::real(0), "basecolor", 2}},
            "Base Color", false, 0, false, 0},
        {"!channel.create \"tint\" float vecRGBA item:%ID%  username:\"Tint\"",
            {{"tint.R", ChannelType::Float, Value::real(0), "tint", 0},
                {"tint.G", ChannelType::Float, Value::real(0), "tint", 1},
                {"tint.B", ChannelType::Float, Value::real(0), "tint", 2},
                {"tint.A", ChannelType::Float, Value::real(0), "tint", 3}},
            "Tint", false, 0, false, 0},
        {"!channel.create \"flip\" boolean item:%ID%  username:\"Flip\"",
            {{"flip", ChannelType::Boolean, Value::integer(0), "", -1}}, "Flip", false, 0, false, 0},
        {"!channel.create \"randomseed\" integer useMin:true min:0 useMax:true max:10 default:3 item:%ID% "
         "username:\"$randomseed\"",
            {{"randomseed", ChannelType::Integer, Value::integer(3), "", -1}}, "$randomseed", true, 0, true, 10},
        {"!channel.create \"count\" integer default:-2 item:%ID% username:\"Count\"",
            {{"count", ChannelType::Integer, Value::integer(-2), "", -1}}, "Count", false, 0, false, 0},
        {"!channel.create \"outputsize\" integer vecXY false item:%ID% username:\"Size\"",
            {{"outputsize.X", ChannelType::Integer, Value::integer(0), "outputsize", 0},
                {"outputsize.Y", ChannelType::Integer, Value::integer(0), "outputsize", 1}},
            "Size", false, 0, false, 0},
        {"!channel.create \"tiles\" integer vecXYZ item:%ID% username:\"Tiles\"",
            {{"tiles.X", ChannelType::Integer, Value::integer(0), "tiles", 0},
                {"tiles.Y", ChannelType::Integer, Value::integer(0), "tiles", 1},
                {"tiles.Z", ChannelType::Integer, Value::integer(0), "tiles", 2}},
            "Tiles", false, 0, false, 0},
        {"!channel.create {output_basecolor} integer default:0 item:%ID%",
            {{"output_basecolor", ChannelType::Integer, Value::integer(0), "", -1}}, "", false, 0, false, 0},
        {"!channel.create {Graph.0.Loaded} integer default:1 item:%ID%",
            {{"Graph.0.Loaded", ChannelType::Integer, Value::integer(1), "", -1}}, "", false, 0, false, 0},
        {"!channel.create {outmap_basecolor} string item:%ID%",
            {{"outmap_basecolor", ChannelType::String, Value::string(""), "", -1}}, "", false, 0, false, 0},
        {"!channel.create \"Autoexport.Enabled\" integer default:0 item:%ID%",
            {{"Autoexport.Enabled", ChannelType::Integer, Value::integer(0), "", -1}}, "", false, 0, false, 0},
        {"!channel.create \"label\" string default:\"some text\" item:%ID% username:\"Label\"",
            {{"label", ChannelType::String, Value::string("some text"), "", -1}}, "Label", false, 0, false, 0},
        {"!channel.create " + zt::Quote(hostileName) + " string item:%ID% username:" + zt::Quote(hostileUser),
            {{hostileName, ChannelType::String, Value::string(""), "", -1}}, hostileUser, false, 0, false, 0},
    };
    // The count must grow by exactly the made channels, and each is found at an index at or above
    // the old count, so it is new and not an older channel of the same name.
    for (const CreateCase& c : cases) {
        std::string text = fill(c.text, id);
        int before = item.raw()->channelCount();
        ASSERT_EQ(run(text), ZT_OK) << text;
        ASSERT_EQ(item.raw()->channelCount(), before + static_cast<int>(c.made.size())) << text;
        for (const Made& m : c.made) {
            int index = item.ChannelIndex(m.name);
            // For example, the vecRGB form must add three channels named basecolor.R, .G and .B at
            // new indices.
            ASSERT_GE(index, before) << text << " made no " << m.name;
            const zolt::ChannelDef& def = item.raw()->channel(index)->def();
            EXPECT_EQ(def.type, m.type) << m.name;
            EXPECT_EQ(def.userName, c.userName) << m.name;
            EXPECT_EQ(def.vectorGroup, m.group) << m.name;
            EXPECT_EQ(def.component, m.component) << m.name;
            EXPECT_EQ(def.hasMin, c.hasMin) << m.name;
            EXPECT_EQ(def.hasMax, c.hasMax) << m.name;
            if (c.hasMin) {
                EXPECT_DOUBLE_EQ(def.minimum, c.min) << m.name;
            }
            if (c.hasMax) {
                EXPECT_DOUBLE_EQ(def.maximum, c.max) << m.name;
            }
            // With no keys, the setup layer and the evaluated layer at time 5.0 both hold the
            // default, or 0 or "" where the form gives none.
            EXPECT_EQ(value(item, m.name, zolt::ChannelLayer::Setup), m.value) << m.name;
            EXPECT_EQ(value(item, m.name, zolt::ChannelLayer::Evaluated, 5.0), m.value) << m.name;
        }
    }
}

// A second create of an existing name still returns ZT_OK, but changes nothing: the type, user
// name, range and the value written in between all stay.
TEST_F(ChannelCreate, ExistingChannelAndValueStayUntouched)
{
    ASSERT_EQ(run(fill("!channel.create \"roughness\" float useMin:true min:0.0 useMax:true max:1.0 default:0.5 "
                       "item:%ID% username:\"Roughness\"",
                  id)),
        ZT_OK);
    CZtUser_ChannelWrite w;
    ASSERT_TRUE(w.from(item));
    ASSERT_TRUE(w.Set(item, "roughness", 0.9));
    int count = item.raw()->channelCount();
    int index = item.ChannelIndex("roughness");

    // Different type, default and user name from the first create; none of them may take effect.
    ASSERT_EQ(run(fill("!channel.create \"roughness\" integer default:7 item:%ID% username:\"Other\"", id)), ZT_OK);
    EXPECT_EQ(item.raw()->channelCount(), count);
    EXPECT_EQ(item.ChannelIndex("roughness"), index);
    const zolt::ChannelDef& def = item.raw()->channel(index)->def();
    EXPECT_EQ(def.type, ChannelType::Float);
    EXPECT_EQ(def.userName, "Roughness");
    EXPECT_TRUE(def.hasMax);
    EXPECT_EQ(value(item, "roughness"), Value::real(0.9));
}

// A component that exists before its vector form keeps its value 7 and stays outside any vector
// group; only the missing Y is added, so the count grows by one.
TEST_F(ChannelCreate, VectorCreationAddsOnlyMissingComponents)
{
    ASSERT_EQ(run(fill("!channel.create \"outputsize.X\" integer default:7 item:%ID%", id)), ZT_OK);
    int count = item.raw()->channelCount();
    ASSERT_EQ(run(fill("!channel.create \"outputsize\" integer vecXY false item:%ID% username:\"Size\"", id)), ZT_OK);
    EXPECT_EQ(item.raw()->channelCount(), count + 1);
    EXPECT_EQ(value(item, "outputsize.X"), Value::integer(7));
    EXPECT_EQ(value(item, "outputsize.Y"), Value::integer(0));
    EXPECT_TRUE(item.raw()->channel(item.ChannelIndex("outputsize.X"))->def().vectorGroup.empty());
}

// Each malformed form must fail with its code and add no channel, not even a part of a vector.
TEST_F(ChannelCreate, MalformedFormsCreateNothing)
{
    using namespace std::string_literals;
    const struct {
        std::string text;
        ZtResult rc;
    } cases[] = {
        {"!channel.create \"a\" float default:0.5", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float item:Nobody001", ZTRC_INVALIDARG},
        {"!channel.create \"\" float item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" vector item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" string vecRGB item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" boolean vecXY false item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float vecXYZW item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float default:abc item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" integer default:1.5 item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float useMin:true min:low item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float item:%ID% colour:red", ZTRC_INVALIDARG},
        {"!channel.create \"a\" float item:%ID% item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create \"a float item:%ID%", ZTRC_INVALIDARG},
        {"!channel.create", ZTRC_INVALIDARG},
        // Texts no scene file can hold: the scene could never be saved again.
        {"!channel.create \"a\0b\" float item:%ID%"s, ZTRC_INVALIDARG},
        {"!channel.create \"a\" float vecRGB item:%ID% username:{x\0y}"s, ZTRC_INVALIDARG},
        {"!channel.create \"a\" string default:{x\0y} item:%ID%"s, ZTRC_INVALIDARG},
    };
    // Taken once before the loop: since no case may create anything, the same count must hold
    // after every one.
    int count = item.raw()->channelCount();
    for (const auto& c : cases) {
        std::string text = fill(c.text, id);
        EXPECT_EQ(runWhole(text), c.rc) << text;
        EXPECT_EQ(item.raw()->channelCount(), count) << text;
    }
}

} // namespace

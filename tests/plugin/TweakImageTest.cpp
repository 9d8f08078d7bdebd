// Image and string tweaks: clips named in a channel become image inputs; string
// channels carry string inputs.

#include <cmath>
#include <memory>

#include <parvex/framework/inputimage.h>

#include "GraphFixture.h"
#include "ParvexTweak.h"
#include "zolt/CommandText.h"
#include "zolt/core/StillImageFilter.h"

namespace {

// A clip's image filter that makes an image of the asked size, each pixel holding its
// position: R = x mod 256, G = y mod 256, B = the filter's tag, A = 255.
class PatternFilter : public zolt::RefObject, public IZtImageFilter {
public:
    explicit PatternFilter(unsigned char tag) : tag_(tag) {}

    ZtResult Generate(int width, int height, void*, IZtImage** image) override
    {
        ++calls;
        asked = {width, height};
        if (fail)
            return ZTRC_FAILED;
        CZtUser_ImageService service;
        CZtUser_Image made;
        if (ZtFailed(service.New(made, static_cast<unsigned>(width), static_cast<unsigned>(height), 4, 0)))
            return ZTRC_FAILED;
        CZtUser_ImageWrite write(made);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char pixel[4] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y), tag_,
                                                255};
                write.SetPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), 4, pixel);
            }
        *image = made.get();
        return ZT_OK;
    }

    int calls = 0;
    bool fail = false;
    std::pair<int, int> asked{0, 0};

private:
    unsigned char tag_;
};

class TweakImageTest : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        loadGraph(kEveryInputXml);
        stencil.reset(TweakFactory::create(material, input("stencil"), true));
        runOk(stencil->channelCommand(material.GetIdentity()));
    }

    // A clip linked to the material item in "reference", with its own filter. Its colour
    // space is linear, so that the input holds the filter's bytes as they are.
    CZtUser_Item addClip(const std::string& name, unsigned char tag, bool linked = true)
    {
        CZtUser_Item clip = make("videoStill");
        clip.SetName(name.c_str());
        auto filter = zolt::makeRef<PatternFilter>(tag);
        filters.push_back(filter);
        const int stack = clip.ChannelIndex("imageStack");
        EXPECT_EQ(scene->writeChannel(*clip.raw(), stack, "edit", 0.0, zolt::Value::object(filter)), ZT_OK);
        setSpace(clip, "vusk-default:linear");
        if (linked) {
            CZtUser_ItemGraph graph;
            EXPECT_TRUE(graph.from(material, "reference"));
            EXPECT_EQ(graph.AddLink(clip, material), ZT_OK);
        }
        return clip;
    }

    // A still clip (the host's still filter) of an image, linked, in a colour space
    // (nullptr: none set).
    CZtUser_Item addStill(const CZtUser_Image& image, const char* space)
    {
        CZtUser_Item clip = make("videoStill");
        auto still = zolt::makeRef<zolt::StillImageFilter>(zolt::Ref<IZtImage>(image.raw()));
        EXPECT_EQ(scene->writeChannel(*clip.raw(), clip.ChannelIndex("imageStack"), "edit", 0.0,
                      zolt::Value::object(still)), ZT_OK);
        if (space)
            setSpace(clip, space);
        CZtUser_ItemGraph graph;
        EXPECT_TRUE(graph.from(material, "reference"));
        EXPECT_EQ(graph.AddLink(clip, material), ZT_OK);
        return clip;
    }

    void setSpace(const CZtUser_Item& clip, const char* space)
    {
        EXPECT_EQ(scene->writeChannel(*clip.raw(), clip.ChannelIndex("colorspace"), "edit", 0.0,
                      zolt::Value::string(space)), ZT_OK);
    }

    void setText(const std::string& channel, const std::string& text)
    {
        CZtUser_ChannelWrite writer;
        ASSERT_TRUE(writer.from(material, 0.0));
        ASSERT_TRUE(writer.Set(material, channel.c_str(), text));
    }

    std::string text(const std::string& channel)
    {
        std::string s;
        EXPECT_TRUE(value(material, channel).toString(s));
        return s;
    }

    bool apply(TweakBase& t)
    {
        CZtUser_ChannelRead reader;
        EXPECT_TRUE(reader.from(material, 0.0));
        return t.applyValues(0.0, reader);
    }

    Parvora::InputInstanceImage& image() { return inputAs<Parvora::InputInstanceImage>("stencil"); }

    // Pixel (x, y) of the input's image, as four bytes packed into an int (R lowest).
    unsigned pixel(unsigned x, unsigned y)
    {
        Parvora::InputImage::ScopedAccess access(*image().getImage());
        const ParvexTexture_& t = access.getTextureInput().texture;
        const auto* p = static_cast<const unsigned char*>(t.pixels) + (static_cast<size_t>(y) * t.width + x) * 4;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
    }

    std::unique_ptr<TweakBase> stencil;
    std::vector<zolt::Ref<PatternFilter>> filters;
};

TEST_F(TweakImageTest, AChosenClipIsTakenOnTheSecondApplicationAt512)
{
    CZtUser_Item clip = addClip("Bricks", 7);
    setText("stencil", clip.GetIdentity());
    EXPECT_FALSE(apply(*stencil)) << "the first application only records the new text";
    EXPECT_FALSE(image().getImage());

    EXPECT_TRUE(apply(*stencil));
    ASSERT_TRUE(image().getImage());
    EXPECT_EQ(filters[0]->asked, std::make_pair(512, 512));
    {
        Parvora::InputImage::ScopedAccess access(*image().getImage());
        const ParvexTexture_& t = access.getTextureInput().texture;
        EXPECT_EQ(t.width, 512);
        EXPECT_EQ(t.height, 512);
        EXPECT_EQ(t.format, 0);
        EXPECT_EQ(t.channelOrder, 0xE4);
        EXPECT_EQ(t.mipmaps, 1);
    }
    EXPECT_EQ(pixel(0, 0), 0xFF070000u);
    EXPECT_EQ(pixel(3, 1), 0xFF070103u);
    EXPECT_EQ(pixel(511, 300), 0xFF07'2C'FFu) << "300 mod 256 = 0x2C";

    // Every later application makes the image anew.
    const Parvora::InputImage* first = image().getImage().get();
    EXPECT_TRUE(apply(*stencil));
    EXPECT_NE(image().getImage().get(), first);
    EXPECT_EQ(filters[0]->calls, 2);
}

// A still clip of 64 x 64 pixels: the host's filter hands out the 512 x 512 asked for,
// so the clip's image covers the whole input (before, it filled the top-left corner and
// the rest stayed black).
TEST_F(TweakImageTest, A64By64StillClipFillsTheWholeInput)
{
    CZtUser_ImageService service;
    CZtUser_Image small;
    ASSERT_EQ(service.New(small, 64, 64, 4, 0), ZT_OK);
    CZtUser_ImageWrite write(small);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const unsigned char pixel[4] = {static_cast<unsigned char>(x + 1), static_cast<unsigned char>(y + 1), 9,
                                            255};
            write.SetPixel(x, y, 4, pixel);
        }
    CZtUser_Item clip = addStill(small, "vusk-default:linear"); // the bytes as they are
    setText("stencil", clip.GetIdentity());
    apply(*stencil);
    ASSERT_TRUE(apply(*stencil));
    ASSERT_TRUE(image().getImage());

    // Every input pixel comes from the clip's pixel under it: 8 x 8 input pixels each.
    const unsigned points[][2] = {{0, 0}, {7, 7}, {8, 8}, {511, 0}, {0, 511}, {300, 200}, {511, 511}};
    for (const auto& p : points) {
        const unsigned x = p[0] / 8 + 1, y = p[1] / 8 + 1;
        EXPECT_EQ(pixel(p[0], p[1]), 0xFF090000u | y << 8 | x) << p[0] << "," << p[1];
    }
    unsigned black = 0;
    for (unsigned y = 0; y < 512; ++y)
        for (unsigned x = 0; x < 512; ++x)
            black += (pixel(x, y) & 0xFFFFFFu) == 0;
    EXPECT_EQ(black, 0u);
}

// The engine computes in linear values: a still's colours are made linear on the way in
// unless its clip is linear, as 16-bit values (RGBA16) precise enough to give the 8-bit
// values back once encoded again. Alpha is linear in every still and keeps its value. An
// 8-bit still of a linear clip goes as it is (RGBA8).
TEST_F(TweakImageTest, StillsReachTheEngineInLinearValues)
{
    auto linear16 = [](double encoded) {
        const double v = std::min(std::max(encoded, 0.0), 1.0);
        return std::lround((v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 65535.0);
    };
    auto plain16 = [](double v) { return std::lround(std::min(std::max(v, 0.0), 1.0) * 65535.0); };
    const struct {
        const char* name;
        const char* space; // nullptr: none set
        int pixelType;     // of the still: 4 RGBA8, 3 RGB8, 12 RGBA float
        float pixel[4];    // 0..255 for 8-bit stills
        int format;        // of the input image
        long expected[4];  // 16-bit values, or bytes for format 0
    } cases[] = {
        {"sRGB grey", "vusk-default:sRGB", 4, {128, 128, 128, 255}, 16,
            {linear16(128 / 255.0), linear16(128 / 255.0), linear16(128 / 255.0), 65535}},
        {"no colour space", nullptr, 4, {0, 1, 254, 77}, 16,
            {0, linear16(1 / 255.0), linear16(254 / 255.0), 77 * 257}},
        {"sRGB without alpha", "vusk-default:sRGB", 3, {64, 255, 10, 0}, 16,
            {linear16(64 / 255.0), 65535, linear16(10 / 255.0), 65535}},
        {"linear bytes", "vusk-default:linear", 4, {128, 64, 1, 77}, 0, {128, 64, 1, 77}},
        {"sRGB floats", "vusk-default:sRGB", 12, {0.5f, 0.25f, 1.5f, 0.3f}, 16,
            {linear16(0.5), linear16(0.25), 65535, plain16(0.3f)}},
        {"linear floats", "vusk-default:linear", 12, {0.5f, -0.25f, 1.5f, 0.3f}, 16,
            {plain16(0.5), 0, 65535, plain16(0.3f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZtUser_Image still;
        ASSERT_EQ(CZtUser_ImageService().New(still, 2, 2, c.pixelType, 0), ZT_OK);
        CZtUser_ImageWrite write(still);
        const unsigned char bytes[4] = {static_cast<unsigned char>(c.pixel[0]), static_cast<unsigned char>(c.pixel[1]),
            static_cast<unsigned char>(c.pixel[2]), static_cast<unsigned char>(c.pixel[3])};
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                ASSERT_EQ(c.pixelType == 12 ? write.SetPixel(x, y, 12, c.pixel)
                                            : write.SetPixel(x, y, c.pixelType, bytes), ZT_OK);
        CZtUser_Item clip = addStill(still, c.space);
        setText("stencil", clip.GetIdentity());
        apply(*stencil);
        ASSERT_TRUE(apply(*stencil));
        ASSERT_TRUE(image().getImage());

        Parvora::InputImage::ScopedAccess access(*image().getImage());
        const ParvexTexture_& t = access.getTextureInput().texture;
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.width, 512);
        EXPECT_EQ(t.height, 512);
        const auto* p = static_cast<const unsigned char*>(t.pixels);
        for (size_t at : {size_t(0), size_t(511) * 512 + 511}) {
            for (size_t k = 0; k < 4; ++k) {
                const long value = c.format == 0 ? p[at * 4 + k] : p[at * 8 + 2 * k] | p[at * 8 + 2 * k + 1] << 8;
                EXPECT_NEAR(value, c.expected[k], c.format == 0 ? 0 : 1) << "pixel " << at << " channel " << k;
            }
        }
    }
}

TEST_F(TweakImageTest, NoneClearsTheInputOnEveryApplication)
{
    CZtUser_Item clip = addClip("Bricks", 1);
    setText("stencil", clip.GetIdentity());
    apply(*stencil);
    ASSERT_TRUE(apply(*stencil));
    setText("stencil", "(none)");
    EXPECT_TRUE(apply(*stencil));
    EXPECT_FALSE(image().getImage());
    EXPECT_TRUE(apply(*stencil));
    EXPECT_EQ(static_cast<TweakImage&>(*stencil).lastClipText(), "(none)");
}

TEST_F(TweakImageTest, EmptyUnknownOrUnlinkedClipsLeaveTheInputAlone)
{
    CZtUser_Item clip = addClip("Bricks", 1);
    setText("stencil", clip.GetIdentity());
    apply(*stencil);
    ASSERT_TRUE(apply(*stencil));
    const Parvora::InputImage* held = image().getImage().get();

    CZtUser_Item loose = addClip("Loose", 2, false);
    const std::string texts[] = {"", loose.GetIdentity(), "NoSuchClip"};
    for (const std::string& t : texts) {
        setText("stencil", t);
        EXPECT_FALSE(apply(*stencil)) << t;
        EXPECT_FALSE(apply(*stencil)) << t;
        EXPECT_EQ(image().getImage().get(), held) << t;
        EXPECT_EQ(static_cast<TweakImage&>(*stencil).lastClipText(), t);
    }
    EXPECT_EQ(filters[1]->calls, 0);
}

TEST_F(TweakImageTest, AFailingFilterGivesNoImage)
{
    CZtUser_Item clip = addClip("Bricks", 1);
    filters[0]->fail = true;
    setText("stencil", clip.GetIdentity());
    apply(*stencil);
    EXPECT_FALSE(apply(*stencil));
    EXPECT_FALSE(image().getImage());
}

TEST_F(TweakImageTest, ClipLookupPrefersExactNamesThenTheFirstContained)
{
    CZtUser_Item one = addClip("Clip1", 1);
    CZtUser_Item ten = addClip("Clip10", 10);
    CZtUser_Item found;
    // "Clip1" also occurs inside "Clip10" and is listed first: the exact match still wins.
    ASSERT_TRUE(findReferencedClip(material, ten.GetUniqueName(), found));
    EXPECT_EQ(found, ten);
    ASSERT_TRUE(findReferencedClip(material, ten.GetIdentity(), found));
    EXPECT_EQ(found, ten);
    // A text holding both unique names: the first listed.
    ASSERT_TRUE(findReferencedClip(material, "use Clip10 and Clip1 (copy)", found));
    EXPECT_EQ(found, one);
    // Only a part of the text names the clip.
    ASSERT_TRUE(findReferencedClip(material, "[Clip10]", found));
    EXPECT_EQ(found, one) << "Clip1 is listed first and occurs in the text";
    EXPECT_FALSE(findReferencedClip(material, "Other", found));
    EXPECT_FALSE(findReferencedClip(material, "", found));
}

TEST_F(TweakImageTest, SyncWritesNoneOnlyWithoutAnImage)
{
    CZtUser_Item clip = addClip("Bricks", 1);
    setText("stencil", clip.GetIdentity());
    apply(*stencil);
    ASSERT_TRUE(apply(*stencil));
    stencil->sync();
    EXPECT_EQ(text("stencil"), clip.GetIdentity());

    stencil->reset();
    EXPECT_EQ(text("stencil"), clip.GetIdentity()) << "reset writes no channel";
    stencil->sync();
    EXPECT_EQ(text("stencil"), "(none)");
}

TEST_F(TweakImageTest, StringTweakReadsAndWritesTheText)
{
    std::unique_ptr<TweakBase> str(TweakFactory::create(material, input("text"), true));
    runOk(str->channelCommand(material.GetIdentity()));
    auto& in = inputAs<Parvora::InputInstanceString>("text");

    // The new channel starts empty: that differs from "hello".
    EXPECT_TRUE(apply(*str));
    EXPECT_EQ(in.getString(), "");
    setText("text", "brick wall");
    EXPECT_TRUE(apply(*str));
    EXPECT_EQ(in.getString(), "brick wall");
    EXPECT_FALSE(apply(*str)) << "the channel holds the input's value";

    in.setString(Parvora::string("after preset"));
    str->sync();
    std::string setup;
    EXPECT_TRUE(value(material, "text", zolt::ChannelLayer::Setup).toString(setup));
    EXPECT_EQ(setup, "after preset");

    // A missing channel: nothing read.
    std::unique_ptr<TweakBase> other(TweakFactory::create(make("Parvex"), input("text"), true));
    EXPECT_FALSE(apply(*other));
    EXPECT_EQ(in.getString(), "after preset");
}

} // namespace

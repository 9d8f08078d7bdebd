// The images of output clips through the host's evaluation: new pixels after an input
// edit and after a time change, the item modifier's elements, the image filter's
// answers with and without a render result, a clip following its material's key, and
// automatic export switched on through the modifier.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "OutputsFixture.h"

namespace {

class ClipImageTest : public OutputsFixture {
protected:
    // What the scene item listener does on a channel edit of a material item: mark the
    // item modifier for a new evaluation; then the host settles.
    void editSettled(const CZtUser_Item& item, const std::string& channel, const zolt::Value& value)
    {
        write(item, channel, value);
        ASSERT_EQ(CZtUser_Scene(scene.get()).EvalModInvalidate("ParvexItemModifier"), ZT_OK);
        host->evaluator().settle();
    }

    void timeSettled(double seconds)
    {
        ASSERT_EQ(CZtUser_SelectionService().SetTime(seconds), ZT_OK);
        host->evaluator().settle();
    }

    int refresh(const CZtUser_Item& item)
    {
        CZtUser_ChannelRead read;
        EXPECT_TRUE(read.from(item));
        return read.IValue(item, "Vdl.Refresh");
    }
};

} // namespace

TEST_F(ClipImageTest, AnInputEditGivesNewPixels)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " basecolor"), ZT_OK);
    CZtUser_Item clip = clipOf(material, "basecolor");
    CZtUser_Image before = imageOf(clip);
    ASSERT_TRUE(before.test());
    EXPECT_EQ(before.Width(), 256u);
    const int refreshBefore = refresh(material);
    const int filtersBefore = host->evaluator().counts().filters;

    editSettled(material, "brick_color.G", zolt::Value::real(0.95));
    CZtUser_Image after = imageOf(clip);
    ASSERT_TRUE(after.test());
    EXPECT_NE(after, before) << "a new filter with a new image";
    EXPECT_GT(host->evaluator().counts().filters, filtersBefore);
    EXPECT_NE(refresh(material), refreshBefore);
    EXPECT_EQ(refresh(clip), refresh(material));
    EXPECT_NE(pixels(after), pixels(before));

    // Back to the first value: the first pixels again.
    editSettled(material, "brick_color.G", zolt::Value::real(0.22));
    EXPECT_EQ(pixels(imageOf(clip)), pixels(before));
}

TEST_F(ClipImageTest, ATimeChangeGivesThePixelsOfTheKeyedValues)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " roughness"), ZT_OK);
    CZtUser_Item clip = clipOf(material, "roughness");
    const int channel = material.ChannelIndex("roughness");
    ASSERT_GE(channel, 0);
    ASSERT_EQ(scene->setChannelKey(*material.raw(), channel, 0.0, zolt::Value::real(0.1)), ZT_OK);
    ASSERT_EQ(scene->setChannelKey(*material.raw(), channel, 1.0, zolt::Value::real(0.9)), ZT_OK);

    timeSettled(0.5);
    timeSettled(0.0);
    const std::vector<std::uint8_t> early = pixels(imageOf(clip));
    const int evaluations = host->evaluator().counts().evaluations;
    timeSettled(1.0);
    EXPECT_GT(host->evaluator().counts().evaluations, evaluations) << "the time is an input of the modifier";
    const std::vector<std::uint8_t> late = pixels(imageOf(clip));
    ASSERT_FALSE(early.empty());
    EXPECT_NE(early, late);
    // Roughness 0.1 against 0.9: the later image is the brighter one.
    EXPECT_LT(early[0], late[0]);
    timeSettled(0.0);
    EXPECT_EQ(pixels(imageOf(clip)), early);
}

TEST_F(ClipImageTest, OnlyLoadedMaterialItemsGetAnElement)
{
    CZtUser_Item bare = make("Parvex");
    host->evaluator().settle();
    const zolt::Evaluator::Counts refused = host->evaluator().counts();
    EXPECT_GE(refused.refusals, 1) << "no \"Autoexport.Enabled\" before an archive is loaded";

    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    const zolt::Evaluator::Counts counts = host->evaluator().counts();
    EXPECT_GT(counts.allocations, refused.allocations);
    EXPECT_GT(counts.evaluations, refused.evaluations) << "a new element is evaluated";
    // Every evaluation renders and writes a new refresh value, also without any change.
    const int before = refresh(material);
    editSettled(material, "roughness", zolt::Value::real(0.7));
    EXPECT_NE(refresh(material), before);
}

TEST_F(ClipImageTest, FilterAnswersWithAndWithoutARenderResult)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " normal"), ZT_OK);
    // A clip whose key names no material: its filter holds no image.
    CZtUser_Item orphan = make("ParvexOutput");
    write(orphan, "pvxName", zolt::Value::string("no-such-key"));
    write(orphan, "outputName", zolt::Value::string("normal"));
    host->evaluator().settle();

    struct Case {
        const char* name;
        CZtUser_Item clip;
        int width, height, pixelType;
        ZtResult generated;
    };
    const Case cases[] = {
        {"rendered", clipOf(material, "normal"), 256, 256, 3, ZT_OK},
        {"no render result", orphan, 1024, 1024, 4, ZT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZtUser_ImageFilter filter = filterOf(c.clip);
        ASSERT_TRUE(filter.test());
        st_ZTtImageMetrics metrics;
        metrics.text[0] = 'x';
        metrics.flag = 7;
        metrics.pixelAspect = 3.0;
        ASSERT_EQ(CZtUser_ImageFilterMetrics(filter).Generate(&metrics), ZT_OK);
        EXPECT_EQ(metrics.maxWidth, c.width);
        EXPECT_EQ(metrics.maxHeight, c.height);
        EXPECT_EQ(metrics.pixelType, c.pixelType);
        EXPECT_EQ(metrics.pixelAspect, 1.0);
        EXPECT_EQ(metrics.text[0], '\0');
        EXPECT_EQ(metrics.flag, 0);

        // The image goes out at its own size whatever size is asked for.
        CZtUser_Image image;
        EXPECT_EQ(filter.Generate(16, 16, nullptr, image), c.generated);
        EXPECT_EQ(image.test(), c.generated == ZT_OK);
        if (image.test()) {
            EXPECT_EQ(image.Width(), 256u);
        }

        auto* stack = zt::UnkQuery<IZtStackFilter>(filter.raw());
        ASSERT_NE(stack, nullptr);
        EXPECT_STREQ(stack->Type(), "vandrel_parvex_output");
        EXPECT_EQ(stack->Compare(nullptr), 0);
        EXPECT_EQ(stack->Convert(nullptr), ZTRC_FAILED);
        const char* identifier = nullptr;
        EXPECT_EQ(stack->Identifier(&identifier), ZTRC_NOTIMPL);
        auto* imageFilter = zt::UnkQuery<IZtImageFilter>(filter.raw());
        ASSERT_NE(imageFilter, nullptr);
        EXPECT_EQ(imageFilter->ImageType(), 0u);
    }
}

TEST_F(ClipImageTest, AClipTakesOverItsMaterialsNewKey)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    CZtUser_Item other = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " basecolor"), ZT_OK);
    CZtUser_Item clip = clipOf(material, "basecolor");
    const std::string key = text(material, "pvxName");
    ASSERT_EQ(text(clip, "pvxName"), key);

    // An empty key on the material leaves the clip's key.
    write(material, "pvxName", zolt::Value::string(""));
    editSettled(material, "Vdl.Refresh", zolt::Value::integer(11));
    EXPECT_EQ(text(clip, "pvxName"), key);
    EXPECT_TRUE(imageOf(clip).test());

    // The key of another registered material: the clip follows and shows its images.
    const std::string otherKey = text(other, "pvxName");
    write(material, "pvxName", zolt::Value::string(otherKey));
    editSettled(material, "Vdl.Refresh", zolt::Value::integer(12));
    EXPECT_EQ(text(clip, "pvxName"), otherKey);
    EXPECT_TRUE(imageOf(clip).test());
}

TEST_F(ClipImageTest, SwitchingAutomaticExportOnWritesTheActiveOutputs)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " height"), ZT_OK);
    const std::string path = text(clipOf(material, "height"), "Autoexport.Path");
    // The temporary folder is $TMPDIR when it is set, else /tmp.
    const char* configured = std::getenv("TMPDIR");
    const std::filesystem::path folder = configured && *configured ? configured : "/tmp";
    ASSERT_EQ(std::filesystem::path(path).filename().string().rfind("zoltpvx", 0), 0u) << path;
    ASSERT_TRUE(std::filesystem::equivalent(std::filesystem::path(path).parent_path(), folder)) << path;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "reserved, not written yet";

    // "Autoexport.Enabled" is an input of the modifier: its change alone evaluates it.
    write(material, "Autoexport.Enabled", zolt::Value::integer(1));
    host->evaluator().settle();
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 18) << "a Targa file with pixels";
}

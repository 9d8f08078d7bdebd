// Clips of the probe module: a filter is allocated when the clip is new or its
// declared input changed, shown as the clip's "imageStack"; the filter interfaces with
// their defaults; a still clip given an image from a Targa file.

#include "ProbeFixture.h"

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "zolt/core/StillImageFilter.h"
#include "zolt/server/IZtInterface.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture for the probe module's clips. stack and pixel read what the clip currently shows.
// setRefresh changes the declared input "probeRefresh" through a command, so the host sees an
// ordinary channel change.
class Clips : public ProbeFixture {
protected:
    // The clip's "imageStack" object, null when it holds none.
    zolt::Ref<zolt::RefObject> stack(const CZtUser_Item& clip)
    {
        // The read is bound to the clip first; ValueObj then leaves `object` null when the
        // "imageStack" channel holds no object.
        CZtUser_ChannelRead read;
        read.from(clip);
        zolt::Ref<zolt::RefObject> object;
        read.ValueObj(clip, static_cast<unsigned>(clip.ChannelIndex("imageStack")), object);
        return object;
    }
    // The grey value of the top-left pixel of the image the clip's filter hands out,
    // -1 when it hands out none.
    int pixel(const CZtUser_Item& clip)
    {
        // The filter wraps the current stack object, which may be null. test() is checked before
        // Generate, so Generate is never called on an empty wrapper. The 256 by 256 size is an
        // arbitrary request.
        CZtUser_ImageFilter filter(stack(clip).get());
        CZtUser_Image image;
        if (!filter.test() || ZtFailed(filter.Generate(256, 256, nullptr, image)) || !image.test())
            return -1;
        unsigned char grey = 0;
        // The 1 is a single component, so only the grey byte is read into `grey`.
        image.GetPixel(0, 0, 1, &grey);
        return grey;
    }
    void setRefresh(const CZtUser_Item& clip, int value)
    {
        // A command rather than a direct write, so the change goes through the host and is noticed
        // like a user's edit.
        run("item.channel probeRefresh " + std::to_string(value) + " item:" + clip.GetIdentity());
    }
};

TEST_F(Clips, FilterIsAskedAgainOnlyWhenItsInputChanged)
{
    CZtUser_Item clip = make("ProbeClip");
    const std::string id = clip.GetIdentity();
    host->evaluator().settle();
    // A new clip is prepared and its filter made with the initial refresh value 0. That is why the
    // first image's pixel is 0.
    EXPECT_EQ(events(), (Strings{"prepare " + id, "filter " + id + " refresh:0"}));
    zolt::Ref<zolt::RefObject> first = stack(clip);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixel(clip), 0);

    const struct {
        const char* what;
        std::function<void()> step;
        Strings calls;
    } steps[] = {
        {"nothing new", [&] { host->evaluator().settle(); }, {}},
        {"another channel", [&] { run("item.channel colorspace {vusk-default:linear} item:" + id); }, {}},
        {"the time", [&] { setTime(3.0); }, {}},
        {"another item", [&] { make("mask"); host->evaluator().settle(); }, {}},
        {"the declared input", [&] { setRefresh(clip, 7); },
            {"clip cleanup " + id, "prepare " + id, "filter " + id + " refresh:7"}},
        {"the same value", [&] { setRefresh(clip, 7); }, {}},
    };
    // Each step starts from a cleared record. Only a new value of probeRefresh cleans up the old
    // filter and asks for a new one. Setting the same 7 again records nothing.
    for (const auto& s : steps) {
        clearEvents();
        s.step();
        EXPECT_EQ(events(), s.calls) << s.what;
    }
    // After the refresh, the clip holds a different object. Its pixel carries the refresh value,
    // 7, as its grey level.
    EXPECT_NE(stack(clip), first) << "a new filter for the new image";
    EXPECT_EQ(pixel(clip), 7);

    clearEvents();
    // Removing the clip records only its cleanup; no new filter is prepared.
    ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(clip));
    host->evaluator().settle();
    EXPECT_EQ(events(), (Strings{"clip cleanup " + id}));
}

// The thing's probeCount is linked into the clip's probeRefresh. A modifier write on the thing
// must reach the clip's filter through that link.
TEST_F(Clips, ModifierWritesReachALinkedClip)
{
    CZtUser_Item thing = make("ProbeThing");
    ASSERT_EQ(run("!channel.create probeInput integer item:" + thing.GetIdentity()), ZT_OK);
    CZtUser_Item clip = make("ProbeClip");
    ASSERT_EQ(scene->linkChannels(*thing.raw(), thing.ChannelIndex("probeCount"), *clip.raw(),
                  clip.ChannelIndex("probeRefresh")),
        ZT_OK);
    host->evaluator().settle();
    clearEvents();
    // 4 and 5 differ, so each pass really changes probeInput. The expected refresh is whatever
    // probeCount holds after the run; it is read back rather than predicted.
    for (int input : {4, 5}) {
        run("item.channel probeInput " + std::to_string(input) + " item:" + thing.GetIdentity());
        const int count = intValue(thing, "probeCount");
        EXPECT_EQ(eventsStarting("filter "), (Strings{"filter " + clip.GetIdentity() + " refresh:" + std::to_string(count)}));
        EXPECT_EQ(pixel(clip), count);
        clearEvents();
    }
}

// Checks the interfaces the clip's filter answers with no override: not-implemented codes, image
// type 0, and a 2 by 2 metric with pixel type 1.
TEST_F(Clips, FilterInterfacesAnswerTheirDefaultsAndThrownCodes)
{
    CZtUser_Item clip = make("ProbeClip");
    host->evaluator().settle();
    zolt::Ref<zolt::RefObject> filter = stack(clip);
    ASSERT_TRUE(filter);
    auto* imf = zt::UnkQuery<IZtImageFilter>(filter.get());
    auto* stackFilter = zt::UnkQuery<IZtStackFilter>(filter.get());
    auto* metrics = zt::UnkQuery<IZtImageFilterMetrics>(filter.get());
    ASSERT_TRUE(imf && stackFilter && metrics);
    float rgba[4] = {};
    const float xy[2] = {0.5f, 0.5f};
    EXPECT_EQ(imf->ImageType(), 0u);
    EXPECT_EQ(imf->SingleSample(0.5f, 0.5f, rgba), ZTRC_NOTIMPL);
    EXPECT_EQ(imf->SingleSampleN(0.5f, 0.5f, 4, rgba), ZTRC_NOTIMPL);
    EXPECT_EQ(imf->MultiSample(1, xy, rgba), ZTRC_NOTIMPL);
    EXPECT_STREQ(stackFilter->Type(), "probe");
    EXPECT_EQ(stackFilter->Compare(stackFilter), 0);
    // Convert gives ZTRC_ABORT: the code thrown inside the filter comes back as a result, not as
    // an exception.
    EXPECT_EQ(stackFilter->Convert(stackFilter), ZTRC_ABORT) << "the code the filter threw";
    const char* identifier = nullptr;
    EXPECT_EQ(stackFilter->Identifier(&identifier), ZTRC_NOTIMPL);
    st_ZTtImageMetrics m;
    EXPECT_EQ(metrics->Evaluate(0.0, &m), ZTRC_NOTIMPL);
    ASSERT_EQ(metrics->Generate(&m), ZT_OK);
    EXPECT_EQ(m.maxWidth, 2);
    EXPECT_EQ(m.maxHeight, 2);
    EXPECT_EQ(m.pixelType, 1);
    // A null metrics pointer is refused with ZTRC_INVALIDARG, not dereferenced.
    EXPECT_EQ(metrics->Generate(nullptr), ZTRC_INVALIDARG);
}

TEST_F(Clips, StillClipShowsAnImageLoadedFromATargaFile)
{
    CZtUser_ImageService images;
    CZtUser_Image made;
    // A 3 by 2 image in format 4, the format the loaded copy is checked for below. Only pixel
    // (2,1), the bottom-right one, is set to a known colour.
    ASSERT_EQ(images.New(made, 3, 2, 4, 0), ZT_OK);
    const unsigned char red[4] = {200, 10, 20, 255};
    CZtUser_ImageWrite(made).SetPixel(2, 1, 4, red);
    // The process id in the name keeps test runs at the same time from sharing one file.
    const std::string path = ::testing::TempDir() + "still-" + std::to_string(::getpid()) + ".tga";
    ASSERT_EQ(images.Save(made, path.c_str(), "$Targa", nullptr), ZT_OK);

    CZtUser_Image loaded;
    ASSERT_EQ(images.Load(loaded, path.c_str()), ZT_OK);
    unsigned w = 0, h = 0;
    loaded.Size(&w, &h);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(loaded.Format(), 4);
    unsigned char got[4] = {};
    loaded.GetPixel(2, 1, 4, got);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), std::vector<unsigned char>(red, red + 4));

    // The still filter is built on the loaded image itself.
    zolt::Ref<zolt::StillImageFilter> still = zolt::makeRef<zolt::StillImageFilter>(zolt::Ref<IZtImage>(loaded.raw()));
    CZtUser_ImageFilterMetrics metrics(still.get());
    int mw = 0, mh = 0;
    ASSERT_TRUE(metrics.Generate(mw, mh));
    EXPECT_EQ(mw, 3);
    EXPECT_EQ(mh, 2);
    CZtUser_ImageFilter filter(still.get());
    CZtUser_Image out;
    EXPECT_EQ(filter.Generate(3, 2, nullptr, out), ZT_OK);
    // At the image's own 3 by 2 size, Generate hands back the very same image object, not a copy.
    EXPECT_EQ(out.raw(), loaded.raw()) << "the image itself, at its own size";
    // Any other size asked for is the size handed out: the image scaled by nearest pixels.
    const struct {
        int width, height;
    } sizes[] = {{64, 64}, {512, 512}, {7, 1}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        CZtUser_Image scaled;
        ASSERT_EQ(filter.Generate(size.width, size.height, nullptr, scaled), ZT_OK);
        scaled.Size(&w, &h);
        EXPECT_EQ(w, static_cast<unsigned>(size.width));
        EXPECT_EQ(h, static_cast<unsigned>(size.height));
        EXPECT_EQ(scaled.Format(), 4);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                unsigned char want[4] = {}, have[4] = {};
                // Nearest source pixel by integer division. For width 7, x = 6 gives 18/7 = 2, the
                // last source column. For width 1, x = 0 gives 0. For height 512, y = 511 gives
                // 1022/512 = 1, the last source row.
                loaded.GetPixel(x * 3 / w, y * 2 / h, 4, want);
                scaled.GetPixel(x, y, 4, have);
                ASSERT_EQ(std::vector<unsigned char>(have, have + 4), std::vector<unsigned char>(want, want + 4))
                    << x << "," << y;
            }
    }
    CZtUser_Image corner;
    ASSERT_EQ(filter.Generate(64, 64, nullptr, corner), ZT_OK);
    // At 64 by 64, (63,63) maps to (189/64, 126/64) = (2,1), the red pixel.
    corner.GetPixel(63, 63, 4, got);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), std::vector<unsigned char>(red, red + 4))
        << "the bottom-right pixel of the image reaches the bottom-right corner";

    const struct {
        const char* what;
        std::string path;
        ZtResult rc;
    } refused[] = {
        {"no such file", path + ".missing", ZTRC_NOTFOUND},
        {"a folder", ::testing::TempDir(), ZTRC_NOTFOUND},
        {"no path", "", ZTRC_INVALIDARG},
    };
    // `kept` starts on the loaded image. Each refused load must return its code and leave `kept`
    // on that same image.
    for (const auto& r : refused) {
        CZtUser_Image kept = loaded;
        EXPECT_EQ(images.Load(kept, r.path.c_str()), r.rc) << r.what;
        EXPECT_EQ(kept.raw(), loaded.raw()) << r.what;
    }
    // A truncated file is refused and leaves the image alone.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Keeping only the first 20 bytes leaves a file too short to load.
    ASSERT_EQ(::truncate(path.c_str(), 20), 0);
    CZtUser_Image kept = loaded;
    EXPECT_EQ(images.Load(kept, path.c_str()), ZTRC_FAILED);
    EXPECT_EQ(kept.raw(), loaded.raw());
    // Reached only when every assertion above passed; the file stays behind after a failed
    // assertion.
    std::remove(path.c_str());
}

} // namespace

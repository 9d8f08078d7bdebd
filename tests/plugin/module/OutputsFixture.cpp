/*
 * Reads back what the plug-in module made for a material item: it creates an item, loads an
 * archive into it, reads its output state channels, follows its reverse "source" links to clip
 * items, and turns a clip's "imageStack" object into a filter and then an image. Setup failures
 * are recorded with EXPECT, so a test goes on and sees empty items, images or vectors. pixels and
 * readTarga lay pixels out the same way, so a rendered image and a file compare byte for byte.
 */
#include "OutputsFixture.h"

#include "TargaFile.h"

CZtUser_Item OutputsFixture::loaded(const std::string& archive)
{
    CZtUser_Item item = created();
    // A failed load is recorded with the archive name, and the item is returned all the same.
    EXPECT_EQ(run("parvex.load " + item.GetIdentity() + " " + zt::Quote(archive)), ZT_OK) << archive;
    return item;
}

int OutputsFixture::queryInt(const std::string& text)
{
    zolt::Ref<zt::ServerCommand> cmd = command(text);
    if (!cmd)
        return -1;
    auto values = zolt::makeRef<zolt::ValueArray>();
    int answer = -1;
    // The answer is -1 when the query fails, when it answers more than one value, or when its
    // value is no integer.
    if (ZtFailed(host->commandService().query(*cmd, 2, *values)) || values->count() != 1
        || !values->at(0).toInteger(answer))
        return -1;
    return answer;
}

int OutputsFixture::state(const CZtUser_Item& material, const std::string& id)
{
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(material));
    // For id "2" this reads the channel "output_2".
    return read.IValue(material, "output_" + id);
}

std::string OutputsFixture::text(const CZtUser_Item& item, const std::string& channel, const char* action)
{
    CZtLoc_ChannelRead read;
    std::string value;
    // Strings are read at time 0.0 under the given action. A channel the item lacks leaves the
    // answer empty.
    EXPECT_TRUE(read.set(scene.get(), action, 0.0));
    const int index = item.ChannelIndex(channel);
    if (index >= 0)
        read.String(item, static_cast<unsigned>(index), value);
    return value;
}

void OutputsFixture::write(const CZtUser_Item& item, const std::string& channel, const zolt::Value& value)
{
    // This ASSERT leaves only this helper on failure, not the calling test; the message names the
    // channel.
    ASSERT_EQ(scene->writeChannel(*item.raw(), item.ChannelIndex(channel), "edit", 0.0, value), ZT_OK) << channel;
}

std::vector<CZtUser_Item> OutputsFixture::clips(const CZtUser_Item& material)
{
    std::vector<CZtUser_Item> out;
    CZtUser_ItemGraph source;
    EXPECT_TRUE(source.from(CZtUser_Scene(scene.get()), "source"));
    // Reverse with the material alone gives the link count. Links the indexed call does not hand
    // out are skipped.
    for (unsigned i = 0; i < source.Reverse(material); ++i) {
        CZtUser_Item clip;
        if (source.Reverse(material, i, clip))
            out.push_back(clip);
    }
    return out;
}

CZtUser_Item OutputsFixture::clipOf(const CZtUser_Item& material, const std::string& id)
{
    // Clips are tried in reverse-link order, so the first clip whose "outputName" matches wins.
    for (const CZtUser_Item& clip : clips(material))
        if (text(clip, "outputName") == id)
            return clip;
    return CZtUser_Item();
}

CZtUser_ImageFilter OutputsFixture::filterOf(const CZtUser_Item& clip)
{
    CZtUser_ImageFilter filter;
    CZtUser_ChannelRead read;
    zolt::Ref<zolt::RefObject> object;
    const int stack = clip.ChannelIndex("imageStack");
    // The filter stays unset when the clip has no "imageStack" channel, the read cannot be set up,
    // or no object comes back.
    if (stack >= 0 && read.from(clip) && ZtSucceeded(read.ValueObj(clip, static_cast<unsigned>(stack), object)))
        filter.set(object);
    return filter;
}

CZtUser_Image OutputsFixture::imageOf(const CZtUser_Item& clip)
{
    CZtUser_Image image;
    CZtUser_ImageFilter filter = filterOf(clip);
    int width = 0;
    int height = 0;
    // The image stays empty when the filter is unset or reports no size.
    if (filter.test() && CZtUser_ImageFilterMetrics(filter).Generate(width, height))
        filter.Generate(width, height, nullptr, image);
    return image;
}

std::vector<std::uint8_t> OutputsFixture::pixels(const CZtUser_Image& image)
{
    // The product is taken in size_t; a 256 by 128 image gives 131072 bytes.
    std::vector<std::uint8_t> out(static_cast<size_t>(image.Width()) * image.Height() * 4);
    for (unsigned y = 0; y < image.Height(); ++y)
        image.GetLine(y, 4, &out[static_cast<size_t>(y) * image.Width() * 4]);
    return out;
}

std::vector<std::uint8_t> OutputsFixture::readTarga(const std::string& path)
{
    std::vector<std::uint8_t> out;
    auto file = zolt::host::TargaFile::Load(path);
    EXPECT_TRUE(file) << path;
    if (!file)
        return out;
    out.resize(static_cast<size_t>(file->Width()) * file->Height() * 4);
    for (unsigned y = 0; y < file->Height(); ++y)
        file->GetLine(y, zolt::host::PixelType::RGBA8, &out[static_cast<size_t>(y) * file->Width() * 4]);
    return out;
}

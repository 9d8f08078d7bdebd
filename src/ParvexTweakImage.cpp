// The image and string tweaks.

#include <algorithm>
#include <cstring>
#include <vector>

#include <parvex/framework/inputimage.h>

#include "ColourSpace.h"
#include "ParvexHelpers.h"
#include "ParvexTweak.h"
#include "zolt/CommandText.h"
#include "zolt/sdk/CZtUser_ChannelWrite.h"
#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/CZtUser_ImageFilter.h"
#include "zolt/sdk/CZtUser_ItemGraph.h"
#include "zolt/sdk/CZtUser_Scene.h"

namespace {

const char* const kNoClip = "(none)";
// The size at which a clip's image is generated for an image input.
const unsigned kClipImageSize = 512;
// Host pixel types of four 8-bit channels and of four float channels.
const int kPixelRGBA8 = 4;
const int kPixelRGBA32F = 12;

// The still's pixels as the engine reads them, at kClipImageSize x kClipImageSize; pixels
// outside the host's image stay zero.
struct StillPixels {
    std::vector<unsigned char> bytes;
    int format = ParvexPixelFormat_RGBA8;
};

// An 8-bit still of a linear clip: its bytes as they are.
bool copyLinear8(const CZtUser_Image& image, StillPixels& out)
{
    out.format = ParvexPixelFormat_RGBA8;
    out.bytes.assign(static_cast<std::size_t>(kClipImageSize) * kClipImageSize * 4, 0);
    const unsigned width = std::min(image.Width(), kClipImageSize);
    const unsigned height = std::min(image.Height(), kClipImageSize);
    std::vector<unsigned char> line(static_cast<std::size_t>(image.Width()) * 4);
    for (unsigned y = 0; y < height; ++y) {
        if (ZtFailed(image.GetLine(y, kPixelRGBA8, line.data())))
            return false;
        std::memcpy(&out.bytes[static_cast<std::size_t>(y) * kClipImageSize * 4], line.data(),
                    static_cast<std::size_t>(width) * 4);
    }
    return true;
}

// Any other still as 16-bit linear values: an sRGB clip's colours made linear (8-bit ones by
// table, so that encoding them again gives the still's bytes back), a float still of a linear
// clip clamped to [0, 1]; alpha is linear in every still and keeps its value.
bool convertToLinear16(const CZtUser_Image& image, bool linear, StillPixels& out)
{
    out.format = ParvexPixelFormat_RGBA16;
    out.bytes.assign(static_cast<std::size_t>(kClipImageSize) * kClipImageSize * 8, 0);
    const bool floats = image.Format() == kPixelRGBA32F;
    const unsigned width = std::min(image.Width(), kClipImageSize);
    const unsigned height = std::min(image.Height(), kClipImageSize);
    std::vector<float> floatLine(floats ? static_cast<std::size_t>(image.Width()) * 4 : 0);
    std::vector<unsigned char> byteLine(floats ? 0 : static_cast<std::size_t>(image.Width()) * 4);
    for (unsigned y = 0; y < height; ++y) {
        if (ZtFailed(floats ? image.GetLine(y, kPixelRGBA32F, floatLine.data())
                            : image.GetLine(y, kPixelRGBA8, byteLine.data())))
            return false;
        unsigned char* row = &out.bytes[static_cast<std::size_t>(y) * kClipImageSize * 8];
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 4; ++i) {
            const bool alpha = i % 4 == 3;
            std::uint16_t value = 0;
            if (!floats)
                value = alpha ? static_cast<std::uint16_t>(byteLine[i] * 257u) : sRGB8ToLinear16(byteLine[i]);
            else
                value = to16(alpha || linear ? floatLine[i] : sRGBToLinear(std::min(std::max(floatLine[i], 0.0f), 1.0f)));
            row[2 * i] = static_cast<unsigned char>(value);
            row[2 * i + 1] = static_cast<unsigned char>(value >> 8);
        }
    }
    return true;
}

// Generates the clip's image at 512 x 512 and makes an engine input image of it, in linear
// values: the engine computes in linear values, so a still passed straight through an
// output comes back with its own values once the output is encoded for its clip. An
// 8-bit still of a linear clip goes as it is (RGBA8); any other still as 16-bit linear
// values (RGBA16). An empty pointer when the clip has no image filter or the host
// generates no image.
Parvora::shared_ptr<Parvora::InputImage> makeClipImage(const CZtUser_Item& clip, const CZtUser_ChannelRead& reader)
{
    const int stack = clip.ChannelIndex("imageStack");
    if (stack < 0)
        return {};
    zolt::Ref<zolt::RefObject> object;
    if (ZtFailed(reader.ValueObj(clip, static_cast<unsigned>(stack), object)))
        return {};
    CZtUser_ImageFilter filter;
    if (!filter.set(object))
        return {};
    CZtUser_Image image;
    if (ZtFailed(filter.Generate(static_cast<int>(kClipImageSize), static_cast<int>(kClipImageSize), nullptr, image)) ||
        !image.test())
        return {};

    std::string space;
    const int spaceIndex = clip.ChannelIndex("colorspace");
    if (spaceIndex < 0 || !reader.GetString(clip, spaceIndex, space))
        space.clear();
    const bool linear = isLinearColourSpace(space);
    StillPixels pixels;
    const bool made = linear && image.Format() != kPixelRGBA32F ? copyLinear8(image, pixels)
                                                                : convertToLinear16(image, linear, pixels);
    if (!made)
        return {};

    ParvexTexture_ texture{};
    texture.pixels = pixels.bytes.data();
    texture.width = static_cast<uint16_t>(kClipImageSize);
    texture.height = static_cast<uint16_t>(kClipImageSize);
    texture.format = static_cast<uint8_t>(pixels.format);
    texture.channelOrder = 0xE4;
    texture.mipmaps = 1;
    return Parvora::InputImage::create(texture, 0);
}

} // namespace

bool findReferencedClip(const CZtUser_Item& item, const std::string& text, CZtUser_Item& clip)
{
    CZtUser_ItemGraph graph;
    if (text.empty() || !graph.from(item, "reference"))
        return false;
    const unsigned count = graph.Reverse(item);
    // An exact match of the identity or unique name wins over a unique name found inside
    // the text, so that "Clip1" never stands for "Clip10".
    for (unsigned i = 0; i < count; ++i) {
        CZtUser_Item linked;
        if (graph.Reverse(item, i, linked) && (linked.GetIdentity() == text || linked.GetUniqueName() == text)) {
            clip = linked;
            return clip.test();
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        CZtUser_Item linked;
        if (!graph.Reverse(item, i, linked))
            continue;
        const std::string unique = linked.GetUniqueName();
        if (!unique.empty() && text.find(unique) != std::string::npos) {
            clip = linked;
            return clip.test();
        }
    }
    return false;
}

TweakImage::TweakImage(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier)
    : TweakBase(tweakChannelName(identifier), item, input)
{
}

std::string TweakImage::init(const std::string& itemIdentity)
{
    mLastClipText = kNoClip;
    return formatter("!channel.create %s string item:%s username:%s", zt::Quote(mName).c_str(),
                     zt::Quote(itemIdentity).c_str(), zt::Quote(getUserName()).c_str());
}

bool TweakImage::applyValuesImpl(double, CZtUser_ChannelRead& reader)
{
    std::string text;
    const int index = mItem.ChannelIndex(mName);
    if (index < 0 || !reader.GetString(mItem, index, text))
        text.clear();

    bool same = text == mLastClipText;
    CZtUser_Item clip;
    if (text.empty() || text == kNoClip || !findReferencedClip(mItem, text, clip))
        same = false;
    mLastClipText = text;

    auto* input = dynamic_cast<Parvora::InputInstanceImage*>(mInput);
    if (!input)
        return false;
    if (text == kNoClip) {
        input->reset();
        return true;
    }
    // A newly chosen clip is taken on the next application with the same text.
    if (!same)
        return false;
    Parvora::shared_ptr<Parvora::InputImage> image = makeClipImage(clip, reader);
    if (!image)
        return false;
    input->setImage(image);
    return true;
}

void TweakImage::syncImpl()
{
    auto* input = dynamic_cast<Parvora::InputInstanceImage*>(mInput);
    if (!input || input->getImage())
        return;
    mLastClipText = kNoClip;
    CZtUser_ChannelWrite writer;
    const int index = mItem.ChannelIndex(mName);
    if (index >= 0 && writer.from(mItem, 0.0))
        writer.String(mItem, static_cast<unsigned>(index), kNoClip);
}

TweakString::TweakString(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier)
    : TweakBase(tweakChannelName(identifier), item, input)
{
}

std::string TweakString::init(const std::string& itemIdentity)
{
    return formatter("!channel.create %s string item:%s", zt::Quote(mName).c_str(), zt::Quote(itemIdentity).c_str());
}

bool TweakString::applyValuesImpl(double, CZtUser_ChannelRead& reader)
{
    auto* input = dynamic_cast<Parvora::InputInstanceString*>(mInput);
    const int index = mItem.ChannelIndex(mName);
    if (!input || index < 0)
        return false;
    std::string text;
    if (ZtFailed(reader.String(mItem, static_cast<unsigned>(index), text)))
        return false;
    if (std::strcmp(text.c_str(), input->getString().c_str()) == 0)
        return false;
    input->setString(Parvora::string(text.c_str()));
    return true;
}

void TweakString::syncImpl()
{
    auto* input = dynamic_cast<Parvora::InputInstanceString*>(mInput);
    CZtUser_ChannelWrite writer;
    if (!input || !writer.from(mItem, 0.0))
        return;
    const int index = mItem.ChannelIndex(mName);
    if (index < 0)
        return;
    writer.setupFrom(mItem);
    writer.String(mItem, static_cast<unsigned>(index), input->getString().c_str());
}

#include "zolt/ZoltBake.h"

#include <vector>

#include "ParvexHelpers.h"
#include "zolt/ZoltDialog.h"
#include "zolt/sdk/CZtLoc_ColorMappingService.h"
#include "zolt/sdk/CZtUser_ChannelRead.h"
#include "zolt/sdk/CZtUser_ImageFilter.h"
#include "zolt/sdk/CZtUser_ImageFilterMetrics.h"
#include "zolt/sdk/CZtUser_ImageService.h"
#include "zolt/sdk/CZtUser_ImageWrite.h"
#include "zolt/sdk/CZtUser_ItemGraph.h"

namespace {

constexpr int kHostRGBA32F = 12;

// Replaces the characters that would leave the folder or be refused in a file name.
std::string sanitised(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ':')
            continue;
        out += (c == '/' || c == '\\') ? '_' : c;
    }
    return out;
}

bool usable(const std::string& fileName)
{
    return !fileName.empty() && fileName != "." && fileName != "..";
}

// The image the output item's "imageStack" filter makes at its own size; empty when
// the item has no filter or the filter gives no image.
CZtUser_Image generateOutputImage(const CZtUser_Item& output)
{
    CZtUser_Image image;
    CZtUser_ChannelRead read;
    const int stack = output.ChannelIndex("imageStack");
    if (stack < 0 || !read.from(output, 0.0))
        return image;
    zolt::Ref<zolt::RefObject> object;
    if (ZtFailed(read.ValueObj(output, static_cast<unsigned>(stack), object)))
        return image;
    CZtUser_ImageFilter filter;
    if (!filter.set(object))
        return image;
    CZtUser_ImageFilterMetrics metrics(filter);
    int width = 0;
    int height = 0;
    if (!metrics.Generate(width, height))
        return image;
    if (ZtFailed(filter.Generate(width, height, nullptr, image)))
        image.clear();
    return image;
}

} // namespace

std::string bakeFileName(const std::string& name, const std::string& identity)
{
    std::string fileName = sanitised(name);
    if (usable(fileName))
        return fileName;
    fileName = sanitised(identity);
    return usable(fileName) ? fileName : std::string("output");
}

bool BakeImageToTarga(const CZtUser_Image& image, const std::string& path, bool toSRGB)
{
    CZtUser_ImageService service;
    CZtLoc_ColorMapping mapping;
    if (toSRGB) {
        CZtLoc_ColorMappingService colours;
        colours.MakeColorMapping("vusk-default:sRGB", 0, mapping);
    }
    unsigned width = 0;
    unsigned height = 0;
    if (ZtFailed(image.Size(&width, &height)))
        return false;

    // Without a conversion the image goes to the saver as it is: the saver reads every
    // pixel type through the same 8-bit reading, so a float copy would write the same
    // file at several times the cost.
    if (!mapping.test())
        return ZtSucceeded(service.Save(image, path.c_str(), "$Targa", nullptr));

    CZtUser_Image copy;
    if (ZtFailed(service.Duplicate(image, kHostRGBA32F, copy)) || !copy.test())
        return false;
    CZtUser_ImageWrite write(copy);
    std::vector<float> line(static_cast<size_t>(width) * 4);
    for (unsigned y = 0; y < height; ++y) {
        image.GetLine(y, kHostRGBA32F, line.data());
        mapping.FromLinearFast(line.data(), width);
        write.SetLine(y, kHostRGBA32F, line.data());
    }
    return ZtSucceeded(service.Save(copy, path.c_str(), "$Targa", nullptr));
}

int bakeToDisk(CZtUser_Item item, CZtUser_Scene scene)
{
    const std::string folder = ZoltDialog::fileDirectoryDialog("Parvex Bake To Disk");
    if (folder.empty())
        return 0;
    CZtUser_ItemGraph graph;
    if (!graph.from(scene, "source"))
        return 0;
    int failures = 0;
    for (unsigned i = 0; i < graph.Reverse(item); ++i) {
        CZtUser_Item output;
        if (!graph.Reverse(item, i, output))
            continue;
        const std::string path =
            formatter("%s/%s.tga", folder.c_str(), bakeFileName(output.Name(), output.Ident()).c_str());
        CZtUser_Image image = generateOutputImage(output);
        if (!image.test() || !BakeImageToTarga(image, path, true))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

#include "zolt/ZoltBake.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "filewrite/FileWrite.h"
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

// Replaces the characters that would leave the folder, be refused in a file name or
// hide in a listing (control characters).
std::string sanitised(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ':')
            continue;
        const unsigned char code = static_cast<unsigned char>(c);
        const bool control = code < 0x20 || code == 0x7F;
        out += (c == '/' || c == '\\' || control) ? '_' : c;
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

// One file name for each output's cleaned name, all different: the first output of a
// name keeps it, each later one gets the first of "_2", "_3", ... that is no output's
// cleaned name and not given yet, so a suffix never takes the name another output asks for.
std::vector<std::string> distinctNames(const std::vector<std::string>& cleaned)
{
    std::set<std::string> taken(cleaned.begin(), cleaned.end());
    std::set<std::string> given;
    std::vector<std::string> names;
    for (const std::string& name : cleaned) {
        std::string candidate = name;
        if (!given.insert(name).second) {
            for (unsigned n = 2; taken.count(candidate) != 0; ++n)
                candidate = name + "_" + std::to_string(n);
            taken.insert(candidate);
        }
        names.push_back(candidate);
    }
    return names;
}

// Why the baked file cannot go to path (a symbolic link, something else that is not a
// regular file, a file the host may not write or one whose owner or group the new file
// could not keep is there), or "" when it can: the rule of every save
// (filewrite::refusedTarget), checked before the image is made, so that no image is made
// for a file that would be refused. What only the replacement finds (an access list or a
// change of owner the system refuses to the new file) comes with the image service's reason.
std::string refusedTarget(const std::string& path)
{
    int error = 0;
    return filewrite::refusedTarget(path, error);
}

// Bakes one output item to path; "" when written, else why not. The clip's image already
// holds the values of the clip's colour space (sRGB clips get encoded images), so it is
// written as it is: a still passed straight through bakes its own values.
std::string bakeOutput(const CZtUser_Item& output, const std::string& path)
{
    std::string reason = refusedTarget(path);
    if (!reason.empty())
        return reason;
    CZtUser_Image image = generateOutputImage(output);
    if (!image.test())
        return "the output gives no image";
    if (!BakeImageToTarga(image, path, false, &reason))
        return reason.empty() ? "the file could not be written" : reason;
    return "";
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

bool BakeImageToTarga(const CZtUser_Image& image, const std::string& path, bool toSRGB, std::string* reason)
{
    auto saved = [&](const CZtUser_Image& what) {
        CZtUser_ImageService service;
        errno = 0;
        std::string saverReason;
        if (ZtSucceeded(service.Save(what, path.c_str(), "$Targa", nullptr, &saverReason)))
            return true;
        if (reason && !saverReason.empty())
            *reason = saverReason;
        else if (reason && errno != 0)
            *reason = std::strerror(errno);
        return false;
    };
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
        return saved(image);

    CZtUser_ImageService service;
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
    return saved(copy);
}

int bakeToDisk(CZtUser_Item item, CZtUser_Scene scene, std::string* failures)
{
    const std::string folder = ZoltDialog::fileDirectoryDialog("Parvex Bake To Disk");
    if (folder.empty())
        return 0;
    if (holdsZeroByte(folder)) {
        const std::string failure = shownPath(folder) + ": " + pathWithZeroByteReason;
        ParvexLog().Error("cannot bake into " + failure, "bakeToDisk");
        if (failures)
            *failures = failure;
        return BakeFolderRefused;
    }
    CZtUser_ItemGraph graph;
    if (!graph.from(scene, "source"))
        return 0;
    std::vector<CZtUser_Item> outputs;
    std::vector<std::string> cleaned;
    for (unsigned i = 0; i < graph.Reverse(item); ++i) {
        CZtUser_Item output;
        if (!graph.Reverse(item, i, output))
            continue;
        outputs.push_back(output);
        cleaned.push_back(bakeFileName(output.Name(), output.Ident()));
    }
    const std::vector<std::string> names = distinctNames(cleaned);
    std::string report;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string path = formatter("%s/%s.tga", folder.c_str(), names[i].c_str());
        const std::string reason = bakeOutput(outputs[i], path);
        if (reason.empty())
            continue;
        const std::string failure = path + ": " + reason;
        ParvexLog().Error("cannot bake " + failure, "bakeToDisk");
        report += (report.empty() ? "" : "; ") + failure;
    }
    if (failures)
        *failures = report;
    return report.empty() ? 0 : 1;
}

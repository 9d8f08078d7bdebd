#pragma once
// A host image filter that hands out one fixed image: what a still clip shows when it
// was given an image directly (the headless host's host.clip.image). It offers the
// ImageFilter, StackFilter (type "still") and ImageFilterMetrics interfaces itself.
// A filter made from a file keeps the file's path as it was given (a path alias
// included), so that a scene file keeps the clip's image and a load restores it.

#include <string>

#include "zolt/core/RefObject.h"
#include "zolt/sdk/IZtImage.h"
#include "zolt/sdk/IZtImageFilter.h"
#include "zolt/sdk/IZtImageFilterMetrics.h"
#include "zolt/sdk/IZtStackFilter.h"

namespace zolt {

class FileAliases;

class StillImageFilter : public RefObject, public IZtImageFilter, public IZtStackFilter, public IZtImageFilterMetrics {
public:
    explicit StillImageFilter(Ref<IZtImage> image, std::string file = {})
        : image_(std::move(image)), file_(std::move(file))
    {
    }

    // A filter of the uncompressed Targa file `file` (which may start with a path alias).
    // When the file cannot be read the filter has no image and keeps the file, rc is
    // ZTRC_FAILED (no readable Targa file: "FILE cannot be read as a Targa image: " and
    // the kind refused or the system's reason, a missing file included) or
    // ZTRC_INVALIDARG (a name with a zero byte, which names no file and which no scene
    // file holds: filewrite::pathWithZeroByteReason) and reason says why; ZT_OK otherwise.
    static Ref<StillImageFilter> fromFile(const FileAliases& aliases, const std::string& file, ZtResult& rc,
        std::string& reason);

    IZtImage* image() const { return image_.get(); }
    // The file the image came from as it was given; empty for an image given directly.
    const std::string& file() const { return file_; }

    // The image at the size asked for (nearest pixels, the image's own pixel type); at its
    // own size when that size is asked for or a side is below 1. 1 with no image.
    ZtResult Generate(int width, int height, void* monitor, IZtImage** image) override;
    const char* Type() override { return "still"; }
    // 0 for another still filter of the same image, 1 otherwise.
    int Compare(IZtStackFilter* other) override;
    ZtResult Convert(IZtStackFilter* other) override { (void)other; return ZTRC_FAILED; }
    ZtResult Identifier(const char** identifier) override { (void)identifier; return ZTRC_NOTIMPL; }
    // The image's size and pixel type, aspect 1.
    ZtResult Generate(st_ZTtImageMetrics* metrics) override;

private:
    Ref<IZtImage> image_;
    std::string file_;
};

} // namespace zolt

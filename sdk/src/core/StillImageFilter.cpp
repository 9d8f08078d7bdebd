/*
 * A stack filter that serves one still image loaded from a Targa file. fromFile resolves the name
 * through the aliases, checks the file and loads it. It always returns a filter, with no image
 * when loading failed, and reports the outcome in rc and reason. Generate hands out the image,
 * scaled by nearest pixel when a different size is asked for. The metrics Generate reports the
 * image's size and pixel type. Compare treats two filters as equal when they hold the same image
 * object.
 */
#include "zolt/core/StillImageFilter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "filewrite/FileWrite.h"
#include "image/TargaFile.h"
#include "sdk/HostImage.h"
#include "zolt/core/FileAliases.h"
#include "zolt/core/SceneFile.h"

namespace zolt {

namespace {

// The image scaled to width x height by nearest pixels, in its own pixel type; null
// when the host cannot make it.
Ref<IZtImage> scaled(IZtImage& source, unsigned width, unsigned height)
{
    const std::optional<host::PixelType> type = host::ToPixelType(source.Format());
    if (!type)
        return {};
    std::shared_ptr<host::Image> out = host::Image::New(width, height, *type);
    if (!out)
        return {};
    const std::size_t pixel = host::BytesPerPixel(*type);
    const unsigned sourceWidth = source.Width(), sourceHeight = source.Height();
    std::vector<unsigned char> from(static_cast<std::size_t>(sourceWidth) * pixel);
    std::vector<unsigned char> to(static_cast<std::size_t>(width) * pixel);
    // sourceHeight is never a valid row index, so the first output row always reads its source
    // row. Later output rows that map to the same source row reuse it without reading again.
    unsigned loaded = sourceHeight; // the source row held in `from`
    for (unsigned y = 0; y < height; ++y) {
        // The source row is y * sourceHeight / height, rounded down and computed in 64 bits so the
        // product cannot overflow. For example, height 4 from a source height of 2 maps y 0..3 to
        // rows 0, 0, 1, 1.
        const unsigned sy = static_cast<unsigned>(static_cast<unsigned long long>(y) * sourceHeight / height);
        if (sy != loaded) {
            if (ZtFailed(source.GetLine(sy, source.Format(), from.data())))
                return {};
            loaded = sy;
        }
        for (unsigned x = 0; x < width; ++x) {
            // Columns use the same mapping: width 3 from a source width of 6 picks columns 0, 2
            // and 4.
            const unsigned sx = static_cast<unsigned>(static_cast<unsigned long long>(x) * sourceWidth / width);
            std::memcpy(&to[x * pixel], &from[sx * pixel], pixel);
        }
        out->SetLine(y, *type, to.data());
    }
    return makeRef<Details::HostImage>(std::move(out));
}

} // namespace

Ref<StillImageFilter> StillImageFilter::fromFile(const FileAliases& aliases, const std::string& file, ZtResult& rc,
    std::string& reason)
{
    std::string path = file;
    // The file is opened by its resolved path, while the messages and the filter keep the name as
    // it was given.
    aliases.resolve(file, path);
    struct stat status {};
    std::shared_ptr<host::Image> image;
    const std::string unreadable = file + " cannot be read as a Targa image: ";
    // The system would read such a name only up to the zero byte, a file of another name.
    if (!SceneFile::holdsText(file)) {
        rc = ZTRC_INVALIDARG;
        reason = filewrite::pathWithZeroByteReason;
    } else if (::stat(path.c_str(), &status) != 0) {
        rc = ZTRC_FAILED;
        reason = unreadable + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        rc = ZTRC_FAILED;
        reason = unreadable + (S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : filewrite::notRegularFileToReadReason);
    } else if (std::string why; !(image = host::TargaFile::Load(path, &why))) {
        rc = ZTRC_FAILED;
        reason = unreadable + why;
    } else {
        rc = ZT_OK;
        reason.clear();
    }
    // A filter is made even on failure, with no image: its Generate then gives ZT_FALSE and its
    // metrics report no size.
    Ref<IZtImage> held;
    if (image)
        held = makeRef<Details::HostImage>(std::move(image));
    return makeRef<StillImageFilter>(std::move(held), file);
}

ZtResult StillImageFilter::Generate(int width, int height, void* monitor, IZtImage** image)
{
    (void)monitor;
    if (!image)
        return ZTRC_INVALIDARG;
    *image = nullptr;
    if (!image_)
        return ZT_FALSE;
    Ref<IZtImage> answer = image_;
    // A zero or negative width or height means the image's own size. A request for the same size
    // also returns the held image without copying it.
    if (width > 0 && height > 0
        && (static_cast<unsigned>(width) != image_->Width() || static_cast<unsigned>(height) != image_->Height())) {
        answer = scaled(*image_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!answer)
            return ZTRC_OUTOFMEMORY;
    }
    // The caller gets a reference of its own. For a scaled image, this reference is what keeps it
    // alive once answer goes out of scope.
    answer->addRef();
    *image = answer.get();
    return ZT_OK;
}

int StillImageFilter::Compare(IZtStackFilter* other)
{
    auto* still = dynamic_cast<StillImageFilter*>(other);
    // Compares the identity of the held image object, not its pixels. Each fromFile call loads a
    // new image, so two filters loaded from the same file compare unequal (1). Two filters without
    // an image compare equal.
    return still && still->image_ == image_ ? 0 : 1;
}

ZtResult StillImageFilter::Generate(st_ZTtImageMetrics* metrics)
{
    if (!metrics)
        return ZTRC_INVALIDARG;
    *metrics = st_ZTtImageMetrics();
    if (image_) {
        metrics->maxWidth = static_cast<int>(image_->Width());
        metrics->maxHeight = static_cast<int>(image_->Height());
        metrics->pixelType = image_->Format();
    }
    metrics->pixelAspect = 1.0;
    return ZT_OK;
}

} // namespace zolt

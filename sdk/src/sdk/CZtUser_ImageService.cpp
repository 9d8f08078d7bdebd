/*
 * Creates, copies, saves and loads images for SDK callers. Each image is backed by a shared host
 * image wrapped in HostImage. New and Duplicate convert the pixel type code first. Save checks the
 * named saver before anything else, and Load reads only regular files, through the Targa loader.
 * Duplicate and Save need an image that has a host image behind it.
 */
#include "zolt/sdk/CZtUser_ImageService.h"

#include <sys/stat.h>

#include <cerrno>

#include "HostImage.h"
#include "image/ImageSaver.h"
#include "image/TargaFile.h"
#include "zolt/core/Host.h"

bool CZtUser_ImageService::test() const
{
    return zolt::Host::current() != nullptr;
}

ZtResult CZtUser_ImageService::New(CZtLoc_Image& image, unsigned width, unsigned height, int type, unsigned flags) const
{
    (void)flags;
    // A type code that ToPixelType does not know counts as invalid input, like a zero width or
    // height. flags is unused.
    auto pixelType = zolt::host::ToPixelType(type);
    if (!pixelType || width == 0 || height == 0)
        return ZTRC_INVALIDARG;
    std::shared_ptr<zolt::host::Image> core = zolt::host::Image::New(width, height, *pixelType);
    if (!core)
        return ZTRC_OUTOFMEMORY;
    image.set(zolt::makeRef<zolt::Details::HostImage>(std::move(core)).get());
    return ZT_OK;
}

ZtResult CZtUser_ImageService::Duplicate(const CZtLoc_Image& source, int type, CZtLoc_Image& copy) const
{
    auto pixelType = zolt::host::ToPixelType(type);
    if (!source.test() || !pixelType)
        return ZTRC_INVALIDARG;
    // coreOf gives null when the image has no host image behind it, which is reported as
    // no-interface.
    std::shared_ptr<zolt::host::Image> core = zolt::Details::HostImage::coreOf(source.raw());
    if (!core)
        return ZTRC_NOINTERFACE;
    // The copy is made in the requested pixel type, which may differ from the source's.
    std::shared_ptr<zolt::host::Image> duplicate = core->Duplicate(*pixelType);
    if (!duplicate)
        return ZTRC_OUTOFMEMORY;
    copy.set(zolt::makeRef<zolt::Details::HostImage>(std::move(duplicate)).get());
    return ZT_OK;
}

ZtResult CZtUser_ImageService::Save(
    const CZtLoc_Image& image, const char* path, const char* saver, void* monitor, std::string* reason) const
{
    (void)monitor;
    // The saver is checked first, so an unknown saver gives not-found even when the image or path
    // is also bad.
    if (!saver || !zolt::host::ImageSaver::Exists(saver))
        return ZTRC_NOTFOUND;
    if (!image.test() || !path || !*path)
        return ZTRC_INVALIDARG;
    std::shared_ptr<zolt::host::Image> core = zolt::Details::HostImage::coreOf(image.raw());
    if (!core)
        return ZTRC_NOINTERFACE;
    if (zolt::host::ImageSaver::Save(*core, path, saver, reason))
        return ZT_OK;
    // errno from the failed save is kept across core.reset, so callers can still read it after the
    // call returns.
    const int error = errno;
    core.reset();
    errno = error;
    return ZTRC_FAILED;
}

ZtResult CZtUser_ImageService::Load(CZtLoc_Image& image, const char* path) const
{
    if (!path || !*path)
        return ZTRC_INVALIDARG;
    struct stat st {};
    // A stat error and a path that is not a regular file, such as a directory, both report
    // not-found before the loader runs.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return ZTRC_NOTFOUND;
    // Any load failure becomes a general failure, with no further detail.
    std::shared_ptr<zolt::host::Image> core = zolt::host::TargaFile::Load(path);
    if (!core)
        return ZTRC_FAILED;
    image.set(zolt::makeRef<zolt::Details::HostImage>(std::move(core)).get());
    return ZT_OK;
}

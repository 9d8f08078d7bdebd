#pragma once
// The ImageFilter interface: how a clip gives the host its image (the value of a
// clip's "imageStack" channel is an object offering it). The host asks it for an image
// of a size. Server objects offer it by GUID (zt::ServerObject::Query); a host object
// may also derive from it directly.

#include "zolt/ZtResult.h"
#include "zolt/sdk/IZtImage.h"
#include "zolt/server/IZtInterface.h"

class IZtImageFilter : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "BE80FA97-E54D-4659-BBA0-1C325B224F85";
    static constexpr const char* NAME = "ImageFilter";

    // Makes or hands out an image for the requested size. On success *image receives an
    // image with one reference added for the caller, or stays null (a filter may answer
    // a success code such as 1 with no image). The monitor is the host's progress
    // monitor and may be null; a filter may also ignore the requested size.
    virtual ZtResult Generate(int width, int height, void* monitor, IZtImage** image) = 0;

    // The filter's kind for the host (0 for an image source). Sampling at a position
    // (0..1 across the image) is optional: filters that only generate whole images
    // answer ZTRC_NOTIMPL.
    virtual unsigned ImageType() { return 0; }
    virtual ZtResult SingleSample(float x, float y, float* rgba)
    {
        (void)x; (void)y; (void)rgba;
        return ZTRC_NOTIMPL;
    }
    virtual ZtResult SingleSampleN(float x, float y, int channels, float* values)
    {
        (void)x; (void)y; (void)channels; (void)values;
        return ZTRC_NOTIMPL;
    }
    virtual ZtResult MultiSample(int count, const float* xy, float* rgba)
    {
        (void)count; (void)xy; (void)rgba;
        return ZTRC_NOTIMPL;
    }
};

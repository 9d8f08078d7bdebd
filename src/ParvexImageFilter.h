#pragma once
// The image filter of an output clip ("vdl.ParvexImageFilter", a spawner of the plug-in
// only). The clip spawns one per evaluation and gives it the host image of the output's
// latest render result; the filter hands that image out unchanged, at its own size.

#include "zolt/sdk.h"

class ParvexImageFilter : public CZtImpl_ImageFilter, public CZtImpl_StackFilter, public CZtImpl_ImageFilterMetrics {
public:
    // Registers the spawner (ImageFilter, StackFilter, ImageFilterMetrics).
    static void init_Type();

    // The image to hand out (a further reference to it).
    void setImage(CZtUser_Image image);

    unsigned imf_Type() override;
    // The image with a reference for the caller and 0; nothing and 1 without an image.
    // The size asked for is not looked at.
    ZtResult imf_Generate(int width, int height, void* monitor, IZtImage** image) override;

    const char* filt_Type() override;
    int filt_Compare(IZtStackFilter* other) override;
    ZtResult filt_Convert(IZtStackFilter* other) override;

    // The image's size and pixel type; 1024 x 1024 in four 8-bit channels without one.
    ZtResult imfmet_Generate(st_ZTtImageMetrics* metrics) override;

private:
    CZtUser_Image mimage;
};

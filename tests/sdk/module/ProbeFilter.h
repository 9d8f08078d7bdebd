#pragma once
// The spawner-only image filter "test.ProbeFilter": hands out the image it was given
// (1 and no image without one), stack type "probe", metrics from its image (1024 x
// 1024, type 4 without one); sampling and the identifier keep the SDK's defaults.

#include "zolt/sdk.h"

namespace testmodule {

class ProbeFilter : public CZtImpl_ImageFilter, public CZtImpl_StackFilter, public CZtImpl_ImageFilterMetrics {
public:
    static void init_Type();

    void setImage(CZtUser_Image image) { mImage = image; }

    ZtResult imf_Generate(int width, int height, void* monitor, IZtImage** image) override;
    const char* filt_Type() override { return "probe"; }
    ZtResult filt_Convert(IZtStackFilter* other) override;
    ZtResult imfmet_Generate(st_ZTtImageMetrics* metrics) override;

private:
    CZtUser_Image mImage;
};

} // namespace testmodule

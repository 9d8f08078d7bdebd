#pragma once
// The ImageFilterMetrics interface: what a filter tells the host about the image it
// can make, offered by the filter object beside IZtImageFilter.

#include "zolt/ZtResult.h"
#include "zolt/server/IZtInterface.h"

// The host's image metrics record.
struct st_ZTtImageMetrics {
    int maxWidth = 0;
    int maxHeight = 0;
    int pixelType = 0;        // a host pixel type (1, 3, 4 or 12)
    double pixelAspect = 1.0;
    char text[512] = {};
    unsigned char flag = 0;
};

class IZtImageFilterMetrics : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "29CD419C-6A61-43AB-89DE-45885A8A1E5D";
    static constexpr const char* NAME = "ImageFilterMetrics";

    // Fills the record; a failure code when the filter cannot say.
    virtual ZtResult Generate(st_ZTtImageMetrics* metrics) = 0;
    // The metrics at a time, for filters whose image changes with time; optional.
    virtual ZtResult Evaluate(double time, st_ZTtImageMetrics* metrics)
    {
        (void)time; (void)metrics;
        return ZTRC_NOTIMPL;
    }
};

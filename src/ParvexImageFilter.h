#pragma once
// The image filter of an output clip, spawned by the clip for each evaluation
// ("vdl.ParvexImageFilter", a spawner of the plug-in only). Registered now; it hands out
// no image until the output clips are built (the SDK's default answers).

#include "zolt/sdk.h"

class ParvexImageFilter : public CZtImpl_ImageFilter, public CZtImpl_StackFilter, public CZtImpl_ImageFilterMetrics {
public:
    // Registers the spawner (ImageFilter, StackFilter, ImageFilterMetrics).
    static void init_Type();
};

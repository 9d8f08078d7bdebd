/*
 * Switches an output between linear and sRGB by rewriting its format override and the sRGB flag in
 * its user data. Either change is applied only when it differs from the current state.
 */
#include "OutputColourSpace.h"

#include <parvex/framework/outputinstance.h>

#include "ParvexRegistry.h"

int computedFormat(int descriptionFormat, bool sRGB)
{
    if (!sRGB)
        return descriptionFormat;
    switch (descriptionFormat) {
    case ParvexPixelFormat_RGBA8:
    case ParvexPixelFormat_RGB8:
        // Both 8-bit colour formats widen to RGBA16; imageWithoutAlpha later tells whether an RGB8
        // output drops the alpha again.
        return ParvexPixelFormat_RGBA16;
    case ParvexPixelFormat_L8:
        return ParvexPixelFormat_L16;
    default:
        return descriptionFormat;
    }
}

void setOutputColourSpace(Parvora::OutputInstance& output, bool sRGB)
{
    ParvexOutputUserData* data = ParvexOutputUserData::get(&output);
    if (!data)
        return;
    const int description = output.mDesc.mFormat;
    // −1 means no override, so current is the format the engine uses now.
    const int overridden = output.mFormatOverridden ? output.mFormatOverride.format : -1;
    const int current = overridden == -1 ? description : overridden;
    const int wanted = computedFormat(description, sRGB);
    // Example: an RGBA8 output turned sRGB with no override has current RGBA8 and wanted RGBA16,
    // so it gets the override. Turned back, wanted equals the description, and the override is set
    // to −1.
    if (wanted != current) {
        // Only the pixel format changes; -1 hands the format back to the description.
        Parvora::OutputFormat format = output.mFormatOverride;
        format.format = wanted == description ? -1 : wanted;
        output.overrideFormat(format);
    }
    // Only a real change of the flag marks the output dirty, so repeated calls with the same value
    // change nothing.
    if (data->mSRGB != sRGB) {
        data->mSRGB = sRGB;
        output.flagAsDirty();
    }
}

bool imageWithoutAlpha(const Parvora::OutputInstance& output)
{
    return output.mDesc.mFormat == ParvexPixelFormat_RGB8;
}

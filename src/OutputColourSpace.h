#pragma once
// The colour space of an output's clip, as the output follows it: whether its image holds
// sRGB-encoded or linear values, and the format the engine computes it in.

// The colour space a render result was made for, kept with it while it waits for its clip.
struct ResultColourSpace {
    // The output's clip was sRGB when the result arrived: it was computed, and reduced as it
    // arrived, for an sRGB clip.
    bool sRGB = false;
    // Its pixels are already the clip's bytes (reduced, and encoded when sRGB, as it arrived);
    // otherwise they are the engine's values, which its conversion encodes.
    bool encoded = false;
};

namespace Parvora {
class OutputInstance;
}

// The format the engine computes an output of that description format in. The 8-bit
// formats of an output whose clip is sRGB are computed at 16 bits (RGBA8 and RGB8 as
// RGBA16, L8 as L16) and encoded into 8 bits once, when the result becomes the clip's
// image: linear values rounded to 8 bits first would merge the dark levels (sRGB 1 to 6
// all lie below linear 0.5 / 255). Every other output is computed in its own format.
int computedFormat(int descriptionFormat, bool sRGB);

// Makes the output follow its clip's colour space: records it in the output's user data
// (the conversion to the clip's image reads it) and overrides the output's format with
// computedFormat when that differs from the format it is computed in now. An output whose
// colour space or format changes is computed again by the next render. Nothing happens
// for an output without user data.
void setOutputColourSpace(Parvora::OutputInstance& output, bool sRGB);

// True when the output's own format has no alpha (RGB8): its image has none either, also
// when the engine computed the output with one (as RGBA16).
bool imageWithoutAlpha(const Parvora::OutputInstance& output);

#pragma once
// A 16-bit render result reduced to the 8 bits of its output's image as it arrives on the
// render thread, so that what waits for the clip is no larger than an 8-bit result and the
// engine's 16-bit texture goes back to the engine at once.

#include <parvex/framework/renderresult.h>

#include "OutputColourSpace.h"

// A result over 8-bit pixels in framework memory that already hold the image's final bytes
// (colour space and alpha applied); it frees them when destroyed.
class ReducedResult : public Parvora::RenderResult {
public:
    explicit ReducedResult(const Parvora::TextureAgnostic& texture);
    ~ReducedResult() override;
};

// A result as it waits for its clip, with the colour space it was made for.
struct ArrivedResult {
    Parvora::RenderResultPtr result;
    ResultColourSpace colourSpace;
};

// For a result of format RGBA16 or L16: a ReducedResult with its pixels reduced to RGBA8
// (RGB8 with withoutAlpha) or L8, encoded with the sRGB curve when toSRGB; the 16-bit result
// is dropped. Any other result, and a result whose 8-bit pixels cannot be allocated, comes
// back as it was (it is then reduced when it is converted). The 16-bit texture is given back
// to its engine's library at once: call this on the render thread, in the output callback.
// The result comes with toSRGB as the colour space it was made for, and is marked encoded
// when it was reduced.
ArrivedResult reduceOnArrival(Parvora::RenderResultPtr result, bool toSRGB, bool withoutAlpha);

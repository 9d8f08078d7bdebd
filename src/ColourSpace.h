#pragma once
// The sRGB transfer curve between the engine, which computes in linear values, and the
// images of clips, which hold values in their clip's colour space: stills chosen for image
// inputs are made linear on the way in, outputs of sRGB clips are encoded on the way out.
// The curve is the one of the host's "vusk-default:sRGB" mapping.

#include <cstdint>
#include <string>

// The standard sRGB curve: linear to encoded and back, on values in [0, 1].
float linearToSRGB(float linear);
float sRGBToLinear(float encoded);

// 8-bit or 16-bit linear values encoded as 8-bit sRGB, rounded as the host rounds floats
// into 8 bits (by table).
std::uint8_t linear8ToSRGB8(std::uint8_t linear);
std::uint8_t linear16ToSRGB8(std::uint16_t linear);
// The table of linear16ToSRGB8, indexed by the 16-bit value, for loops over many pixels.
const std::uint8_t* linear16ToSRGB8Table();
// An 8-bit sRGB value as a 16-bit linear one (by table), precise enough that encoding it
// again gives the 8-bit value back.
std::uint16_t sRGB8ToLinear16(std::uint8_t encoded);
// A float in [0, 1] (clamped; NaN gives 0) as a 16-bit value, rounded to nearest.
std::uint16_t to16(float value);

// True for a clip colour space whose values are linear ("vusk-default:linear", or any
// text whose part after the last ':' is "linear"); every other text, the empty one
// included, is taken as sRGB.
bool isLinearColourSpace(const std::string& space);

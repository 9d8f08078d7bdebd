#pragma once
// Small utilities shared by the whole plug-in: whole-file reading, path and identifier
// texts, printf-style formatting, random refresh values, and the conversion of an
// engine render result into a host image.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "filewrite/FileWrite.h"
#include "zolt/sdk/CZtUser_Image.h"

namespace Parvora {
class RenderResult;
}

// Paths that come from a script or a dialog answer and hold a zero byte are refused with
// the shared reason before anything is read or written (filewrite::holdsZeroByte).
using filewrite::holdsZeroByte;
using filewrite::pathWithZeroByteReason;
// The path as a message or log entry shows it: a zero byte as "\0", since their texts
// end at the first zero byte.
std::string shownPath(const std::string& path);

// The whole content of a regular file, or empty when it cannot be opened, is not a
// regular file, is empty or cannot be read completely; then `reason` says which, in the
// system's words where it gives them ("No such file or directory", "Permission denied").
// The caller has refused a path with a zero byte. Used for preset files.
std::vector<std::uint8_t> loadFile(const std::string& path, std::string& reason);
// The same reader for archive files: the whole file, or empty (taken as "cannot be
// read"); the second form also gives why nothing was read, as loadFile does.
std::vector<std::uint8_t> readPvxarDataFromFile(const std::string& path);
std::vector<std::uint8_t> readPvxarDataFromFile(const std::string& path, std::string& reason);

// The file-name part of a path: after the last backslash when the path holds one
// anywhere, else after the last '/', else the whole path. Takes a std::string: a
// character literal would select the C library's basename instead.
std::string basename(const std::string& path);

// The channel-name form of an input identifier: every '-' and ',' removed.
std::string stripTweakName(const std::string& identifier);

// printf-style formatting into a string of any length.
std::string formatter(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatter(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The next value of the standard random generator (0 to RAND_MAX); written into
// "Vdl.Refresh" channels to make the host evaluate again.
int randInt();

// The video memory of the largest display adapter in bytes, 0 when the system tells none.
// The adapters are those of the display subsystem (at most 16, "card0" to "card15"),
// each telling its memory in "device/mem_info_vram_total"; getVRAMAmountIn reads them
// under another folder than "/sys/class/drm".
std::uint64_t getVRAMAmount();
std::uint64_t getVRAMAmountIn(const std::string& displayFolder);

// A new host image made from a render result's texture (base level). Formats 16 and 28
// are reduced to 8 bits per channel in the result's own buffer, each value rounded to the
// nearest 8-bit level (ReduceTo8Bits.h), and channel order 0xC6 has its first and third
// channels exchanged there; an unknown format gives a 1 x 1 magenta image, as does a null
// result or a texture outside system memory. Never fails.
// With toSRGB the engine's linear colour values are encoded with the sRGB curve, for the
// image of an sRGB clip: formats 16 and 28 from all their bits, alpha never. A result
// reduced as it arrived (ReducedResult.h) already holds its clip's bytes: it is converted
// without toSRGB (ParvexTextureStore keeps with each result whether it was).
CZtUser_Image convertImage(Parvora::RenderResult* result, bool toSRGB = false);
// The same, written into `reusable` instead of a new image when it has the result's size
// and host pixel type and the result has pixels; the caller passes an image nobody else holds.
// withoutAlpha makes an RGBA16 result an RGB8 image (an RGB8 output computed at 16 bits).
CZtUser_Image convertImage(Parvora::RenderResult* result, CZtUser_Image reusable, bool toSRGB = false,
    bool withoutAlpha = false);

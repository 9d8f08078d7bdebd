#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace zolt::host {

// A colour mapping between linear values and one colour space. The host knows
// one: "vusk-default:sRGB", the standard sRGB transfer curve.
class ColorMapping {
public:
    static constexpr const char* SRGB = "vusk-default:sRGB";

    // The mapping of that name, or null for a name the host does not know.
    static std::shared_ptr<ColorMapping> Make(const std::string& name);

    ColorMapping(const ColorMapping&) = delete;
    ColorMapping& operator=(const ColorMapping&) = delete;

    const std::string& Name() const { return mName; }

    // Converts R, G and B of `count` RGBA float pixels (4 * count floats) from
    // linear to the mapping's space in place; alpha is left untouched. With sRGB:
    // c <= 0.0031308 gives 12.92 c, otherwise 1.055 c^(1/2.4) - 0.055; values are
    // not clamped. False (nothing changed) for a null buffer with a non-zero count.
    bool FromLinearFast(float* rgba, std::size_t count) const;

private:
    explicit ColorMapping(std::string name);

    std::string mName;
};

}  // namespace zolt::host

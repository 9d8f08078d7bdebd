#pragma once

#include "PixelCodec.h"
#include "pvx/format/Recipe.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pvx::render {

// A recipe with every parameter resolved to its value for one output computation.
struct PreparedRecipe
{
    format::Pattern pattern = format::Pattern::Constant;
    std::vector<Float4> params;
    const ImageSource* image = nullptr; // image pattern: null when the input holds no readable image
    std::unique_ptr<PreparedRecipe> height;
};

// One recipe evaluated a row at a time at fixed column coordinates. Everything that depends
// only on the parameters or on the column is worked out once, at construction; row() is
// const and may run on several threads at once.
class RowPattern
{
public:
    virtual ~RowPattern() = default;
    // The colours at texture row v of every column; scratch holds scratchRows() rows of the
    // column count, for this call only.
    virtual void row(float v, Float4* out, Float4* scratch) const = 0;
    virtual uint32_t scratchRows() const { return 0; }
    // Every pixel has one colour: row() ignores v.
    virtual bool uniform() const { return false; }
};

// The pattern of a recipe at the texture coordinates `columns` (u in [0, 1) per column; the
// pattern keeps a copy); du and dv are one pixel of the output.
std::unique_ptr<RowPattern> makeRowPattern(const PreparedRecipe& recipe, const std::vector<float>& columns, float du,
                                           float dv);

} // namespace pvx::render

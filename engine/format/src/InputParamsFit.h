#pragma once

#include "pvx/format/InputValue.h"
#include "pvx/format/Recipe.h"

#include <cstdint>

namespace pvx::format {

// Whether every input-bound parameter of the recipe (and of its height) takes an input that
// exists and suits it: an image input for an image parameter, a numeric or string input for
// a value parameter. inputType(param.input) answers a pointer to that input's type, or null
// when there is no such input.
template <typename F> bool inputParamsFit(const Recipe& recipe, F&& inputType)
{
    bool fits = true;
    forEachInputParam(recipe, [&](const ParamSource& param, const ParamInfo& info) {
        const uint32_t* type = inputType(param.input);
        if (!type)
        {
            fits = false;
            return;
        }
        bool isImage = *type == uint32_t(InputType::Image);
        fits = fits && (isImage == (info.kind == ParamKind::Image));
    });
    return fits;
}

} // namespace pvx::format

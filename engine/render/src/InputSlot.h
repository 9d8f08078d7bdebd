#pragma once

#include "parvex/parvex_engine.h"
#include "pvx/format/InputValue.h"

namespace pvx::render {

// The current value of one engine input: numeric components or code points, or, for an
// image input, the record pointer exactly as it was pushed (null: no image).
struct InputSlot
{
    format::InputValue value;
    const ParvexTextureInput_* image = nullptr;
};

} // namespace pvx::render

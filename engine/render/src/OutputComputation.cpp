#include "OutputComputation.h"

#include "PixelCodec.h"
#include "pvx/format/PixelFormat.h"

#include <algorithm>

namespace pvx::render {

namespace {

uint32_t sideFromExponent(uint32_t raw)
{
    int32_t exponent = std::clamp(int32_t(raw), 0, 12);
    return 1u << exponent;
}

} // namespace

OutputComputation::OutputComputation(const format::EngineBinary& binary, const format::BinaryOutput& output,
                                     const std::vector<InputSlot>& values)
    : mBinary(binary), mOutput(output), mValues(values), mSize{256, 256}
{
    if (output.sizeInput >= 0)
    {
        const format::InputValue& value = values[size_t(output.sizeInput)].value;
        mSize = {sideFromExponent(value.raw[0]), sideFromExponent(value.raw[1])};
    }
}

OutputSize OutputComputation::size() const { return mSize; }

void OutputComputation::collectImages(const format::Recipe& recipe, std::vector<uint32_t>& inputs) const
{
    format::forEachInputParam(recipe, [&](const format::ParamSource& param, const format::ParamInfo& info) {
        if (info.kind == format::ParamKind::Image && std::find(inputs.begin(), inputs.end(), param.input) == inputs.end())
            inputs.push_back(param.input);
    });
}

PreparedRecipe OutputComputation::prepare(const format::Recipe& recipe) const
{
    PreparedRecipe prepared;
    prepared.pattern = recipe.pattern;
    const format::PatternInfo* info = format::findPattern(uint32_t(recipe.pattern));
    for (size_t i = 0; i < recipe.params.size(); ++i)
    {
        const format::ParamSource& param = recipe.params[i];
        if (param.kind == format::ParamSource::Kind::Constant)
        {
            prepared.params.push_back(param.value);
            continue;
        }
        if (info->params[i].kind == format::ParamKind::Image)
        {
            auto found = mImages.find(param.input);
            prepared.image = (found != mImages.end() && !found->second.pixels.empty()) ? &found->second : nullptr;
            prepared.params.push_back(param.value);
            continue;
        }
        Float4 value = format::valueAsFloat4(mBinary.inputs[param.input].type, mValues[param.input].value);
        for (float& component : value)
            component *= param.scale;
        prepared.params.push_back(value);
    }
    if (recipe.height)
        prepared.height = std::make_unique<PreparedRecipe>(prepare(*recipe.height));
    return prepared;
}

void OutputComputation::run(ImageLocker& images, uint8_t* pixels)
{
    // The distinct recipes this output reads, and which of them feeds each component.
    std::vector<int32_t> recipes;
    std::array<size_t, 4> slotOf{};
    for (size_t c = 0; c < 4; ++c)
    {
        int32_t recipe = mOutput.components[c].recipe;
        auto found = std::find(recipes.begin(), recipes.end(), recipe);
        slotOf[c] = size_t(found - recipes.begin());
        if (found == recipes.end())
            recipes.push_back(recipe);
    }

    std::vector<uint32_t> imageInputs;
    for (int32_t recipe : recipes)
        if (recipe >= 0)
            collectImages(mBinary.recipes[size_t(recipe)], imageInputs);
    for (uint32_t input : imageInputs)
    {
        const ParvexTextureInput_* record = images.lock(input, mValues[input].image);
        mImages[input] = record ? resampleImage(*record, mSize.width, mSize.height) : ImageBuffer{};
        images.unlock(input, record);
    }

    std::vector<PreparedRecipe> prepared;
    for (int32_t recipe : recipes)
        prepared.push_back(recipe >= 0 ? prepare(mBinary.recipes[size_t(recipe)]) : PreparedRecipe{});

    uint32_t bytes = format::bytesPerPixel(mOutput.format);
    float du = 1.0f / float(mSize.width), dv = 1.0f / float(mSize.height);
    std::vector<Float4> colours(recipes.size());
    for (uint32_t y = 0; y < mSize.height; ++y)
    {
        float v = (float(y) + 0.5f) * dv;
        for (uint32_t x = 0; x < mSize.width; ++x)
        {
            float u = (float(x) + 0.5f) * du;
            for (size_t r = 0; r < recipes.size(); ++r)
                colours[r] = recipes[r] >= 0 ? evaluate(prepared[r], u, v, du, dv) : Float4{0, 0, 0, 0};
            Float4 colour;
            for (size_t c = 0; c < 4; ++c)
            {
                const format::ComponentSource& source = mOutput.components[c];
                float value = colours[slotOf[c]][source.component];
                colour[c] = source.levelMin + value * (source.levelMax - source.levelMin);
            }
            encodePixel(colour, mOutput.format, pixels);
            pixels += bytes;
        }
    }
}

} // namespace pvx::render

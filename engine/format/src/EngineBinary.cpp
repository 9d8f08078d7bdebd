/*
 * Serializes the engine binary that a handle runs, and parses it back with checks. After the
 * signature and the engine id come the inputs (uids, type, identifier, default value), then a
 * shared list of recipes, then outputs that refer to recipes and to a size input by index.
 * readEngineBinary mirrors writeEngineBinary field for field. It rejects unknown types and
 * formats, recipe parameters naming a missing or unsuitable input, out-of-range recipe, component
 * and size-input indices, and trailing bytes.
 */
#include "pvx/format/EngineBinary.h"

#include "FileSignature.h"
#include "InputParamsFit.h"
#include "pvx/format/PixelFormat.h"

namespace pvx::format {

namespace {

constexpr FileSignature kSignature{{'P', 'X', 'E', 'B'}, 1};

// Parameters name inputs by index.
bool recipeFitsInputs(const Recipe& recipe, const std::vector<BinaryInput>& inputs)
{
    // An index beyond the inputs yields null, and null makes the recipe fail to fit.
    return inputParamsFit(recipe, [&](uint32_t index) -> const uint32_t* {
        return index < inputs.size() ? &inputs[index].type : nullptr;
    });
}

} // namespace

std::vector<uint8_t> writeEngineBinary(const EngineBinary& binary)
{
    ByteWriter writer;
    writeSignature(writer, kSignature);
    writer.u32(binary.engineId);
    writer.u32(uint32_t(binary.inputs.size()));
    for (const BinaryInput& input : binary.inputs)
    {
        writer.u32(input.uid);
        writer.u32(input.initialUid);
        writer.u32(input.stateUid);
        writer.u32(input.type);
        writer.string(input.identifier);
        writeInputValue(writer, input.type, input.defaultValue);
    }
    writer.u32(uint32_t(binary.recipes.size()));
    for (const Recipe& recipe : binary.recipes)
        writeRecipe(writer, recipe);
    writer.u32(uint32_t(binary.outputs.size()));
    for (const BinaryOutput& output : binary.outputs)
    {
        writer.u32(output.uid);
        writer.u32(output.initialUid);
        writer.u32(output.stateUid);
        writer.i32(output.format);
        writer.u32(output.mipmaps);
        for (int32_t param : output.derivedParams)
            writer.i32(param);
        writer.i32(output.sizeInput);
        for (const ComponentSource& component : output.components)
        {
            writer.i32(component.recipe);
            writer.u32(component.component);
            writer.f32(component.levelMin);
            writer.f32(component.levelMax);
        }
    }
    return writer.take();
}

bool readEngineBinary(const void* data, size_t size, EngineBinary& binary)
{
    binary = EngineBinary{};
    ByteReader reader(data, size);
    uint32_t count = 0;
    // count is reused for all three lists. Each second argument is the least number of bytes one
    // item of that list takes, so an impossible count fails before any resize.
    if (!readSignature(reader, kSignature) || !reader.u32(binary.engineId) || !reader.count(count, 20))
        return false;

    binary.inputs.resize(count);
    for (BinaryInput& input : binary.inputs)
    {
        reader.u32(input.uid);
        reader.u32(input.initialUid);
        reader.u32(input.stateUid);
        reader.u32(input.type);
        reader.string(input.identifier);
        if (!reader.ok() || !isValidInputType(input.type) || !readInputValue(reader, input.type, input.defaultValue))
            return false;
    }
    if (!reader.count(count, 9))
        return false;
    binary.recipes.resize(count);
    // Recipes are checked only after every input has been read, because their parameters refer to
    // inputs by position.
    for (Recipe& recipe : binary.recipes)
        if (!readRecipe(reader, recipe) || !recipeFitsInputs(recipe, binary.inputs))
            return false;
    if (!reader.count(count, 100))
        return false;
    binary.outputs.resize(count);
    for (BinaryOutput& output : binary.outputs)
    {
        reader.u32(output.uid);
        reader.u32(output.initialUid);
        reader.u32(output.stateUid);
        reader.i32(output.format);
        reader.u32(output.mipmaps);
        // derivedParams and components are written without a count prefix, so writer and reader
        // must agree on the lengths of these arrays.
        for (int32_t& param : output.derivedParams)
            reader.i32(param);
        reader.i32(output.sizeInput);
        for (ComponentSource& component : output.components)
        {
            reader.i32(component.recipe);
            reader.u32(component.component);
            reader.f32(component.levelMin);
            reader.f32(component.levelMax);
            // -1 is the only negative recipe index allowed, and component picks one of four
            // channels, 0 to 3.
            if (component.recipe < -1 || component.recipe >= int32_t(binary.recipes.size()) || component.component > 3)
                return false;
        }
        if (!reader.ok() || !isSupportedFormat(output.format))
            return false;
        // -1 means there is no size input. Any other value must index an input of type Integer2.
        if (output.sizeInput != -1 &&
            (output.sizeInput < 0 || output.sizeInput >= int32_t(binary.inputs.size()) ||
             binary.inputs[size_t(output.sizeInput)].type != uint32_t(InputType::Integer2)))
            return false;
    }
    return reader.atEnd();
}

} // namespace pvx::format

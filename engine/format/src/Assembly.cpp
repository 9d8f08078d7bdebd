/*
 * Serializes an assembly and parses it back with checks. An assembly is a list of typed inputs
 * with default values, followed by outputs that each carry a pixel format, a mip count, a recipe
 * and an optional size input. writeAssembly and readAssembly use the same field order after the
 * shared signature, so a change to one must be mirrored in the other. Reading checks that uids are
 * unique across inputs and outputs together, that input types and formats are known, that recipe
 * parameters name existing inputs of a matching kind, and that a size input is an Integer2 input.
 */
#include "pvx/format/Assembly.h"

#include "FileSignature.h"
#include "InputParamsFit.h"
#include "pvx/format/PixelFormat.h"

#include <set>
#include <unordered_map>

namespace pvx::format {

namespace {

constexpr FileSignature kSignature{{'P', 'X', 'A', 'S'}, 1};

// Parameters name inputs by uid.
bool paramsFitInputs(const Recipe& recipe, const Assembly& assembly, const std::unordered_map<uint32_t, size_t>& byUid)
{
    // The uid is looked up in the map built while the inputs were read, and the address of that
    // input's type is handed back, or null for an unknown uid.
    return inputParamsFit(recipe, [&](uint32_t uid) -> const uint32_t* {
        auto found = byUid.find(uid);
        return found == byUid.end() ? nullptr : &assembly.inputs[found->second].type;
    });
}

} // namespace

const AssemblyInput* Assembly::findInput(uint32_t uid) const
{
    // This is a linear search. The pointer points into inputs and goes stale when that vector
    // reallocates.
    for (const AssemblyInput& input : inputs)
        if (input.uid == uid)
            return &input;
    return nullptr;
}

std::vector<uint8_t> writeAssembly(const Assembly& assembly)
{
    ByteWriter writer;
    writeSignature(writer, kSignature);
    writer.u32(assembly.asmUid);
    writer.u32(uint32_t(assembly.inputs.size()));
    for (const AssemblyInput& input : assembly.inputs)
    {
        writer.u32(input.uid);
        writer.u32(input.type);
        writer.string(input.identifier);
        writeInputValue(writer, input.type, input.defaultValue);
    }
    writer.u32(uint32_t(assembly.outputs.size()));
    for (const AssemblyOutput& output : assembly.outputs)
    {
        writer.u32(output.uid);
        writer.i32(output.format);
        writer.u32(output.mipmaps);
        writer.string(output.identifier);
        writeRecipe(writer, output.recipe);
        writer.u8(output.hasSizeInput ? 1 : 0);
        writer.u32(output.sizeInput);
    }
    return writer.take();
}

bool readAssembly(const void* data, size_t size, Assembly& assembly)
{
    assembly = Assembly{};
    ByteReader reader(data, size);
    uint32_t inputCount = 0, outputCount = 0;
    // 12 bytes is the least one input can take: uid, type and an empty identifier's length. A
    // count that the remaining data cannot hold therefore fails before the resize.
    if (!readSignature(reader, kSignature) || !reader.u32(assembly.asmUid) || !reader.count(inputCount, 12))
        return false;

    std::set<uint32_t> uids;
    std::unordered_map<uint32_t, size_t> inputByUid;
    assembly.inputs.resize(inputCount);
    for (AssemblyInput& input : assembly.inputs)
    {
        // These reads are not checked one by one. The reader's failure is sticky, so the single
        // ok() test below catches any of them.
        reader.u32(input.uid);
        reader.u32(input.type);
        reader.string(input.identifier);
        if (!reader.ok() || !isValidInputType(input.type) || !readInputValue(reader, input.type, input.defaultValue) ||
            !uids.insert(input.uid).second)
            return false;
        // Each uid has already passed the uniqueness test, so the map's size before this insert
        // equals the input's position in inputs.
        inputByUid.emplace(input.uid, inputByUid.size());
    }
    if (!reader.count(outputCount, 16))
        return false;
    assembly.outputs.resize(outputCount);
    for (AssemblyOutput& output : assembly.outputs)
    {
        reader.u32(output.uid);
        reader.i32(output.format);
        reader.u32(output.mipmaps);
        reader.string(output.identifier);
        if (!reader.ok() || !isSupportedFormat(output.format) || !uids.insert(output.uid).second ||
            !readRecipe(reader, output.recipe) || !paramsFitInputs(output.recipe, assembly, inputByUid))
            return false;
        uint8_t hasSizeInput = 0;
        // sizeInput is read even when the flag is 0; in that case its value is ignored.
        if (!reader.u8(hasSizeInput) || hasSizeInput > 1 || !reader.u32(output.sizeInput))
            return false;
        output.hasSizeInput = hasSizeInput == 1;
        auto size = inputByUid.find(output.sizeInput);
        if (output.hasSizeInput &&
            (size == inputByUid.end() || assembly.inputs[size->second].type != uint32_t(InputType::Integer2)))
            return false;
    }
    // Any bytes left after the last output make the assembly invalid.
    return reader.atEnd();
}

} // namespace pvx::format

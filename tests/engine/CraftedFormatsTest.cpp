// Crafted assemblies and engine binaries: what the linker and the engine refuse before they
// trust an index, a count or a type, next to a valid base that they accept.
#include "EngineHarness.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/EngineBinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace pvxtest;
using namespace pvx::format;

namespace {

// Builds a parameter that reads the input named by `input`: a uid in an Assembly (2 and 3 in
// baseAssembly) but an index into the input list in an EngineBinary (1 and 2 in baseBinary).
ParamSource inputParam(uint32_t input)
{
    ParamSource param;
    param.kind = ParamSource::Kind::Input;
    param.input = input;
    return param;
}

// Replaces the u32 at offset, which must hold `was` (so that a case changes what it means to).
void patchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t was, uint32_t value)
{
    // A failed ASSERT here only returns from this helper, so the test is still marked failed but
    // the case then goes on with the unpatched bytes.
    ASSERT_LE(offset + 4, bytes.size());
    uint32_t old = 0;
    std::memcpy(&old, bytes.data() + offset, 4);
    // Checking the old value guards the offset. For example, the identifier-length case expects
    // 11, the length of "$outputsize", so a shifted layout fails here rather than patching some
    // other field.
    ASSERT_EQ(old, was) << "offset " << offset;
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Inputs: 1 "$outputsize" (integer2), 2 a colour (float3), 3 an image. Outputs: 10 noise whose
// first colour is input 2, sized by input 1; 11 the image of input 3.
Assembly baseAssembly()
{
    // Each input is listed as uid, type, identifier. The uids 1 to 3 are what the outputs'
    // parameters and size input below refer to.
    Assembly assembly;
    assembly.inputs = {{1, InputType_Integer2, "$outputsize", {}},
                       {2, InputType_Float3, "tint", {}},
                       {3, InputType_Image, "stencil", {}}};
    AssemblyOutput noise;
    noise.uid = 10;
    noise.identifier = "noise";
    noise.recipe = Recipe::withDefaults(Pattern::Noise);
    noise.recipe.params[0] = inputParam(2);
    // The size input is named by uid here. The crafted cases break it either by retyping input 1
    // or by pointing this at uid 77.
    noise.hasSizeInput = true;
    noise.sizeInput = 1;
    AssemblyOutput image;
    image.uid = 11;
    image.identifier = "stencil";
    image.recipe = Recipe::withDefaults(Pattern::Image);
    image.recipe.params[0] = inputParam(3);
    assembly.outputs = {noise, image};
    return assembly;
}

// The same in engine binary form: inputs by index 0, 1, 2; recipes 0 (noise) and 1 (image).
EngineBinary baseBinary()
{
    // Unlike the assembly, the binary refers to inputs and recipes by position. That makes index 3
    // and recipe 2 the first out-of-range values used by the cases.
    EngineBinary binary;
    binary.engineId = ParvexEngineId_Cpu;
    binary.inputs = {{1, 1, 7, InputType_Integer2, "$outputsize", {}},
                     {2, 2, 7, InputType_Float3, "tint", {}},
                     {3, 3, 7, InputType_Image, "stencil", {}}};
    binary.recipes = {Recipe::withDefaults(Pattern::Noise), Recipe::withDefaults(Pattern::Image)};
    binary.recipes[0].params[0] = inputParam(1);
    binary.recipes[1].params[0] = inputParam(2);
    BinaryOutput noise;
    noise.uid = noise.initialUid = 10;
    // sizeInput is an input index: 0 is "$outputsize". The image output sets -1 (no size input),
    // which the valid base relies on, while the cases show -2 is refused.
    noise.sizeInput = 0;
    // Each of the four components takes component c of recipe 0. The noise output thus passes its
    // recipe through in order.
    for (uint32_t c = 0; c < 4; ++c)
        noise.components[c] = {0, c, 0.0f, 1.0f};
    // The image output starts as a copy of noise, so only uid, size input and the recipe of each
    // component need to be overridden.
    BinaryOutput image = noise;
    image.uid = image.initialUid = 11;
    image.sizeInput = -1;
    for (uint32_t c = 0; c < 4; ++c)
        image.components[c].recipe = 1;
    binary.outputs = {noise, image};
    return binary;
}

// One crafted input: a label for failure messages, whether the reader must accept it, and a
// generator so each case builds its bytes afresh.
struct Case
{
    // Printed after a failed expectation so the failing case can be told apart.
    const char* name;
    bool accepted;
    std::function<std::vector<uint8_t>()> bytes;
};

// The base is rebuilt inside each call, so a change made by one case never leaks into another. The
// change is captured by value and outlives this call.
std::function<std::vector<uint8_t>()> assemblyWith(std::function<void(Assembly&)> change)
{
    return [change] {
        Assembly assembly = baseAssembly();
        change(assembly);
        return writeAssembly(assembly);
    };
}

std::function<std::vector<uint8_t>()> binaryWith(std::function<void(EngineBinary&)> change)
{
    return [change] {
        EngineBinary binary = baseBinary();
        change(binary);
        return writeEngineBinary(binary);
    };
}

// The bytes of `base`, then changed in place.
template <typename Base>
std::function<std::vector<uint8_t>()> patched(Base base, std::function<void(std::vector<uint8_t>&)> change)
{
    // Base is any callable returning bytes. Patching after writing reaches fields, such as counts,
    // that the writer would otherwise keep consistent with the data.
    return [base, change] {
        std::vector<uint8_t> bytes = base();
        change(bytes);
        return bytes;
    };
}

// A fresh linker context and handle per call keeps an earlier refusal from affecting later cases.
// The handle is released before the context it was created from.
uint32_t pushAssembly(const std::vector<uint8_t>& bytes)
{
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
    parvexLinkerHandleInit(&handle, context);
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    // The fifth field carries the state the assembly is pushed under; linkSample passes kState in
    // the same slot.
    ParvexLinkerAssembly_ record{0, 0, bytes.data(), bytes.size(), 7, 0};
    uint32_t result = parvexLinkerHandlePushAssemblyEx(handle, &record);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return result;
}

uint32_t initHandle(const std::vector<uint8_t>& bytes)
{
    ParvexContext_* context = nullptr;
    // Each binary is loaded into its own system-memory context, so the outcome of one case cannot
    // depend on another.
    parvexContextInitImpl(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, ParvexEngineID_SystemMemory);
    ParvexHandle_* handle = nullptr;
    uint32_t result = parvexHandleInit(&handle, context, bytes.data(), bytes.size(), nullptr);
    // Ties the handle to the result: a refusal must leave no handle and a success must yield one.
    EXPECT_EQ(handle != nullptr, result == Parvex_Success);
    if (handle)
        parvexHandleRelease(handle);
    parvexContextRelease(context);
    return result;
}

// Offsets below are counted past these bytes; kHuge is the largest u32, a count no real buffer can
// back.
constexpr size_t kSignatureSize = 8; // magic and version
constexpr uint32_t kHuge = 0xFFFFFFFFu;

} // namespace

TEST(CraftedFormats, TheLinkerRefusesAssembliesItCannotTrust)
{
    // With no inputs and no outputs both counts are zero. The output count is then the last u32,
    // which is why the patch uses b.size() - 4.
    auto empty = [] { return writeAssembly(Assembly{}); };
    // A single output with a constant recipe, no inputs: its recipe's parameter count sits 38
    // bytes before the end (count, one parameter of 28 bytes, height flag, size flag and uid).
    auto oneConstant = [] {
        Assembly assembly;
        AssemblyOutput output;
        output.uid = 5;
        output.recipe = Recipe::withDefaults(Pattern::Constant);
        assembly.outputs = {output};
        return writeAssembly(assembly);
    };
    // Each refusal must come back as exactly ErrorMalformed; any other error code fails the case
    // just as an acceptance would. Clashes are checked across inputs and outputs alike, since an
    // output reusing input uid 2 is refused.
    const Case cases[] = {
        {"the valid base", true, assemblyWith([](Assembly&) {})},
        {"huge input count", false, patched(empty, [](auto& b) { patchU32(b, kSignatureSize + 4, 0, kHuge); })},
        {"huge output count", false, patched(empty, [](auto& b) { patchU32(b, b.size() - 4, 0, kHuge); })},
        {"huge identifier length", false,
         patched(assemblyWith([](Assembly&) {}), [](auto& b) { patchU32(b, kSignatureSize + 16, 11, kHuge); })},
        {"huge parameter count", false, patched(oneConstant, [](auto& b) { patchU32(b, b.size() - 38, 1, kHuge); })},
        {"a recipe naming a missing input", false, assemblyWith([](Assembly& a) { a.outputs[0].recipe.params[0].input = 99; })},
        {"an image parameter on a colour input", false,
         assemblyWith([](Assembly& a) { a.outputs[1].recipe.params[0].input = 2; })},
        {"a colour parameter on an image input", false,
         assemblyWith([](Assembly& a) { a.outputs[0].recipe.params[0].input = 3; })},
        {"a size input of the wrong type", false, assemblyWith([](Assembly& a) { a.inputs[0].type = InputType_Integer; })},
        {"a size input that does not exist", false, assemblyWith([](Assembly& a) { a.outputs[0].sizeInput = 77; })},
        {"two inputs with one uid", false, assemblyWith([](Assembly& a) { a.inputs[1].uid = 1; })},
        {"an output with an input's uid", false, assemblyWith([](Assembly& a) { a.outputs[0].uid = 2; })},
        {"two outputs with one uid", false, assemblyWith([](Assembly& a) { a.outputs[1].uid = 10; })},
        {"an unsupported output format", false, assemblyWith([](Assembly& a) { a.outputs[0].format = 5; })},
        {"an unknown input type", false, assemblyWith([](Assembly& a) { a.inputs[1].type = 7; })},
        {"a height for a pattern without one", false,
         assemblyWith([](Assembly& a) { a.outputs[0].recipe.height = std::make_unique<Recipe>(Recipe::withDefaults(Pattern::Constant)); })},
        {"a normal without its height", false,
         assemblyWith([](Assembly& a) { a.outputs[0].recipe = Recipe::withDefaults(Pattern::Normal); })},
        {"a trailing byte", false, patched(assemblyWith([](Assembly&) {}), [](auto& b) { b.push_back(0); })},
        {"a missing last byte", false, patched(assemblyWith([](Assembly&) {}), [](auto& b) { b.pop_back(); })},
    };
    // c.bytes() is called here, so every case is written and patched only when it runs.
    for (const Case& c : cases)
        EXPECT_EQ(pushAssembly(c.bytes()), c.accepted ? uint32_t(ParvexLinker_Success) : uint32_t(ParvexLinker_ErrorMalformed))
            << c.name;
}

TEST(CraftedFormats, TheEngineRefusesBinariesItCannotTrust)
{
    // An empty binary ends with its recipe count and then its output count. That puts them at
    // b.size() - 8 and b.size() - 4.
    auto empty = [] { return writeEngineBinary(EngineBinary{}); };
    // Here -1 is accepted both as a component's recipe and, through the base's image output, as a
    // size input. Any other out-of-range value or wrongly typed index must give ErrorBadBinary.
    const Case cases[] = {
        {"the valid base", true, binaryWith([](EngineBinary&) {})},
        {"huge input count", false, patched(empty, [](auto& b) { patchU32(b, kSignatureSize + 4, 0, kHuge); })},
        {"huge recipe count", false, patched(empty, [](auto& b) { patchU32(b, b.size() - 8, 0, kHuge); })},
        {"huge output count", false, patched(empty, [](auto& b) { patchU32(b, b.size() - 4, 0, kHuge); })},
        {"a parameter naming an input past the end", false,
         binaryWith([](EngineBinary& b) { b.recipes[0].params[0].input = 3; })},
        {"an image parameter on a colour input", false,
         binaryWith([](EngineBinary& b) { b.recipes[1].params[0].input = 1; })},
        {"a component from a recipe past the end", false,
         binaryWith([](EngineBinary& b) { b.outputs[0].components[2].recipe = 2; })},
        {"a component from recipe -2", false, binaryWith([](EngineBinary& b) { b.outputs[0].components[2].recipe = -2; })},
        {"a component with no recipe", true, binaryWith([](EngineBinary& b) { b.outputs[0].components[3].recipe = -1; })},
        {"component index 4", false, binaryWith([](EngineBinary& b) { b.outputs[0].components[1].component = 4; })},
        {"a size input past the end", false, binaryWith([](EngineBinary& b) { b.outputs[0].sizeInput = 3; })},
        {"a size input of the wrong type", false, binaryWith([](EngineBinary& b) { b.outputs[0].sizeInput = 1; })},
        {"size input -2", false, binaryWith([](EngineBinary& b) { b.outputs[0].sizeInput = -2; })},
        {"an unsupported output format", false, binaryWith([](EngineBinary& b) { b.outputs[1].format = 5; })},
        {"an unknown input type", false, binaryWith([](EngineBinary& b) { b.inputs[1].type = 11; })},
        {"a trailing byte", false, patched(binaryWith([](EngineBinary&) {}), [](auto& b) { b.push_back(0); })},
        {"a missing last byte", false, patched(binaryWith([](EngineBinary&) {}), [](auto& b) { b.pop_back(); })},
    };
    // Expects Parvex_Success for accepted cases and exactly Parvex_ErrorBadBinary for all others.
    for (const Case& c : cases)
        EXPECT_EQ(initHandle(c.bytes()), c.accepted ? uint32_t(Parvex_Success) : uint32_t(Parvex_ErrorBadBinary)) << c.name;
}

// Renders one 1024 x 1024 RGBA8 value-noise output with the CPU engine and prints the
// rate in pixels per second (best of several runs).
#include "parvex/parvex_engine.h"
#include "parvex/parvex_linker.h"
#include "pvx/format/Assembly.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::vector<uint8_t> noiseBinary()
{
    pvx::format::Assembly assembly;
    pvx::format::AssemblyInput size;
    size.uid = 1;
    size.type = InputType_Integer2;
    size.identifier = "$outputsize";
    size.defaultValue.raw = {10, 10, 0, 0};
    assembly.inputs.push_back(size);
    pvx::format::AssemblyOutput noise;
    noise.uid = 2;
    noise.format = ParvexPixelFormat_RGBA8;
    noise.recipe = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Noise);
    noise.hasSizeInput = true;
    noise.sizeInput = 1;
    assembly.outputs.push_back(noise);
    std::vector<uint8_t> bytes = pvx::format::writeAssembly(assembly);

    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
    parvexLinkerHandleInit(&handle, context);
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    ParvexLinkerAssembly_ record{0, 0, bytes.data(), bytes.size(), 1, 0};
    parvexLinkerHandlePushAssemblyEx(handle, &record);
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_Output, 2);
    const void* data = nullptr;
    uint64_t length = 0;
    parvexLinkerHandleLink(handle, &data, &length);
    std::vector<uint8_t> binary(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return binary;
}

ParvexTexture_ gTexture{};

void takeTexture(ParvexHandle_* handle, uint32_t index, uintptr_t)
{
    parvexHandleGetOutputs(handle, 0, index, 1, &gTexture);
}

} // namespace

int main()
{
    std::vector<uint8_t> binary = noiseBinary();
    ParvexContext_* context = nullptr;
    ParvexHandle_* handle = nullptr;
    parvexContextInitImpl(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, ParvexEngineID_SystemMemory);
    parvexContextSetCallback(context, ParvexCallback_OutputCompleted, reinterpret_cast<ParvexCallbackFn>(&takeTexture));
    if (parvexHandleInit(&handle, context, binary.data(), binary.size(), nullptr) != Parvex_Success)
    {
        std::fprintf(stderr, "engine refused the binary\n");
        return 1;
    }

    const int runs = 5;
    double best = 1e30;
    for (int run = 0; run < runs; ++run)
    {
        uint32_t output = 0;
        auto begin = std::chrono::steady_clock::now();
        parvexHandlePushOutputs(handle, 0, &output, 1, 1);
        parvexHandleStart(handle, 0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        best = seconds < best ? seconds : best;
        parvexContextTextureRelease(context, &gTexture);
    }
    double pixels = 1024.0 * 1024.0;
    std::printf("engine noise 1024x1024 RGBA8: %.3f ms, %.2f Mpixels/s (best of %d)\n", best * 1e3,
                pixels / best / 1e6, runs);
    parvexHandleRelease(handle);
    parvexContextRelease(context);
    return 0;
}

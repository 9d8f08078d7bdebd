// One synchronous renderer run of one 1024 x 1024 RGBA8 output against the CPU engine computing
// the same output through its own API; prints the ratio of the two, and the pipeline's own time
// per run against one memcpy of the output's bytes. The engine driven directly gets its pixels
// from the framework's memory functions, as the renderer's engine does, so that both pay the
// same for their memory and the ratio measures the pipeline alone.

#include <parvex/framework/memory.h>
#include <parvex/framework/package.h>
#include <parvex/framework/renderer.h>
#include <parvex/parvex_engine.h>
#include <parvex/parvex_linker.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// These uids are matched against the descriptions in both paths: the size input, the brick colour
// input and the base colour output.
const std::uint32_t kOutputSizeUid = 10;
const std::uint32_t kBrickColorUid = 20;
const std::uint32_t kBaseColorUid = 1001;
// With 15 runs, the median is the 8th sorted value.
const int kRuns = 15;

double seconds(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Takes a copy so the caller's order is kept. For an even count it picks the upper middle value,
// and it needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The engine driven directly: one handle running the bricks graph with only its base colour.
class DirectEngine
{
public:
    explicit DirectEngine(const Parvora::string& assembly)
    {
        ParvexLinkerContext_* linkerContext = nullptr;
        ParvexLinkerHandle_* linker = nullptr;
        parvexLinkerContextInit(&linkerContext, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
        parvexLinkerHandleInit(&linker, linkerContext);
        // A session is started and the whole assembly pushed, and then only the base colour output
        // is selected for linking.
        parvexLinkerHandleSelectOutputs(linker, 2, 0);
        ParvexLinkerAssembly_ record{0, 0, assembly.data(), assembly.size(), 1, 0};
        parvexLinkerHandlePushAssemblyEx(linker, &record);
        parvexLinkerHandleSelectOutputs(linker, 1, kBaseColorUid);
        const void* data = nullptr;
        std::uint64_t size = 0;
        parvexLinkerHandleLink(linker, &data, &size);
        // The linked bytes are copied before the linker objects are released. The handle below is
        // built from this copy.
        std::vector<char> binary(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        parvexLinkerHandleRelease(linker);
        parvexLinkerContextRelease(linkerContext);

        parvexContextInitImpl(&mContext, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, ParvexEngineID_SystemMemory);
        parvexContextSetCallback(mContext, ParvexCallback_OutputCompleted,
                                 reinterpret_cast<ParvexCallbackFn>(&DirectEngine::takeTexture));
        parvexContextSetCallback(mContext, ParvexCallback_Allocate,
                                 reinterpret_cast<ParvexCallbackFn>(&DirectEngine::allocatePixels));
        parvexContextSetCallback(mContext, ParvexCallback_Free, reinterpret_cast<ParvexCallbackFn>(&DirectEngine::freePixels));
        // The callbacks are set on the context before the handle is created. The pixels come from
        // alignedMalloc and alignedFree, as the file's header describes.
        parvexHandleInit(&mHandle, mContext, binary.data(), binary.size(), nullptr);
        ParvexHandleDesc_ desc{};
        parvexHandleGetDesc(mHandle, &desc);
        // The binary numbers its inputs by index, so each index is found through the archive uid.
        // If a uid is absent, its index stays 0.
        for (std::uint32_t i = 0; i < desc.inputsCount; ++i)
        {
            ParvexInputDesc_ input{};
            parvexHandleGetInputDesc(mHandle, i, &input);
            if (input.initialUid == kOutputSizeUid)
                mSizeIndex = i;
            if (input.initialUid == kBrickColorUid)
                mColorIndex = i;
        }
        // Exponent 10 gives 1024 a side. The size is set once, so compute pushes only the colour.
        const int size1024[2] = {10, 10};
        parvexHandlePushSetInput(mHandle, 0, mSizeIndex, InputType_Integer2, size1024, 0);
    }

    ~DirectEngine()
    {
        parvexHandleRelease(mHandle);
        parvexContextRelease(mContext);
    }

    // One computation with a new colour; the texture is released as the renderer's would be.
    void compute(const float color[3])
    {
        // The colour is set before the output is pushed and started, so each computation uses the
        // new value.
        parvexHandlePushSetInput(mHandle, 0, mColorIndex, InputType_Float3, color, 0);
        const std::uint32_t output = 0;
        parvexHandlePushOutputs(mHandle, 0, &output, 1, 1);
        parvexHandleStart(mHandle, 0);
        parvexContextTextureRelease(mContext, &sTexture);
    }

private:
    // These are static because they are passed as plain C callbacks, which cannot carry this.
    static void* allocatePixels(std::uint64_t size, std::uint64_t alignment)
    {
        return Parvora::alignedMalloc(std::size_t(size), std::size_t(alignment));
    }
    static void freePixels(void* pixels) { Parvora::alignedFree(pixels); }

    static void takeTexture(ParvexHandle_* handle, std::uint32_t index, std::uintptr_t)
    {
        parvexHandleGetOutputs(handle, 0, index, 1, &sTexture);
    }

    // Shared by all instances because takeTexture has no object. compute releases it before
    // returning.
    static ParvexTexture_ sTexture;
    ParvexContext_* mContext = nullptr;
    ParvexHandle_* mHandle = nullptr;
    std::uint32_t mSizeIndex = 0;
    std::uint32_t mColorIndex = 0;
};

ParvexTexture_ DirectEngine::sTexture{};

// Takes each result at once and drops it, as the plug-in's texture store replaces older ones.
class DroppingCallbacks : public Parvora::RenderCallbacks
{
public:
    void outputComputed(unsigned int, unsigned long, const Parvora::GraphInstance*,
                        Parvora::OutputInstance* output) override
    {
        output->grabResult();
    }
};

} // namespace

int main()
{
    // PARVEX_SAMPLE_MATERIALS_DIR is a macro supplied at build time.
    const std::string path = std::string(PARVEX_SAMPLE_MATERIALS_DIR) + "/bricks.pvxar";
    std::ifstream file(path, std::ios::binary);
    // A missing file gives an empty vector rather than an error.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Parvora::PackageDesc package(bytes.data(), bytes.size());
    if (!package.isValid() || package.getAssemblyData() == nullptr)
    {
        std::fprintf(stderr, "bench_render_overhead: %s: cannot open the archive\n", path.c_str());
        return 1;
    }

    Parvora::vector<Parvora::shared_ptr<Parvora::GraphInstance>> instances;
    Parvora::instantiate(instances, package);
    Parvora::GraphInstance& graph = *instances[0];
    // Only the base colour output is enabled, so the renderer computes the same single output as
    // DirectEngine.
    for (const Parvora::OutputInstancePtr& output : graph.getOutputs())
        output->mEnabled = output->mDesc.mUid == kBaseColorUid;
    Parvora::InputInstanceNumerical<Parvora::Math::Vector3<float>>* color = nullptr;
    for (const Parvora::InputInstancePtr& input : graph.getInputs())
    {
        // The size is set as exponents, 10 giving 1024. A reference dynamic_cast throws
        // std::bad_cast if the input has another type.
        if (input->getDesc().mUid == kOutputSizeUid)
            dynamic_cast<Parvora::InputInstanceNumerical<Parvora::Math::Vector2<int>>&>(*input).setValue(
                Parvora::Math::Vector2<int>(10, 10));
        if (input->getDesc().mUid == kBrickColorUid)
            color = dynamic_cast<Parvora::InputInstanceNumerical<Parvora::Math::Vector3<float>>*>(input.get());
    }
    if (color == nullptr)
    {
        std::fprintf(stderr, "bench_render_overhead: the bricks graph has no brick colour\n");
        return 1;
    }

    DroppingCallbacks callbacks;
    Parvora::Renderer renderer;
    // Callbacks are installed before the first push, so every result is dropped as soon as it is
    // computed.
    renderer.setRenderCallbacks(&callbacks);
    renderer.push(graph);
    // Warm-up runs on both paths are kept outside the timing: the renderer's first run links.
    renderer.run(0, 0); // links and computes once
    DirectEngine direct(*package.getAssemblyData());
    const float warm[3] = {0.5f, 0.5f, 0.5f};
    direct.compute(warm);

    std::vector<double> viaRenderer;
    std::vector<double> viaEngine;
    for (int run = 0; run < kRuns; ++run)
    {
        // The red component steps from 0.1 to 0.1 + 0.05 * 14 = 0.8, so every run sees a new
        // value. Both paths get the same colour in each run.
        const float value[3] = {0.1f + 0.05f * float(run), 0.2f, 0.3f};
        color->setValue(Parvora::Math::Vector3<float>(value[0], value[1], value[2]));
        Clock::time_point begin = Clock::now();
        renderer.push(graph);
        renderer.run(0, 0);
        viaRenderer.push_back(seconds(begin));

        begin = Clock::now();
        direct.compute(value);
        viaEngine.push_back(seconds(begin));
    }

    const std::size_t outputBytes = 1024u * 1024u * 4u;
    std::vector<unsigned char> source(outputBytes, 1);
    std::vector<unsigned char> target(outputBytes, 0);
    std::vector<double> copies;
    for (int run = 0; run < kRuns; ++run)
    {
        // One source byte changes before each copy.
        source[std::size_t(run)] = static_cast<unsigned char>(run);
        const Clock::time_point begin = Clock::now();
        std::memcpy(target.data(), source.data(), outputBytes);
        copies.push_back(seconds(begin));
    }
    // Reading a copied byte through volatile keeps the copies from being optimised away.
    volatile unsigned char sink = target[std::size_t(kRuns) - 1];
    (void)sink;

    const double rendererTime = median(viaRenderer);
    const double engineTime = median(viaEngine);
    // The pipeline's own time is the difference of the medians, clamped at 0. For example, 5.2 ms
    // - 5.0 ms = 0.2 ms against a 0.1 ms memcpy prints 2.
    const double pipeline = std::max(0.0, rendererTime - engineTime);
    std::printf("renderer run time: %.3f ms\n", rendererTime * 1e3);
    std::printf("engine api time: %.3f ms\n", engineTime * 1e3);
    std::printf("renderer_over_engine_ratio: %.3f (target: at most 1.05)\n", rendererTime / engineTime);
    std::printf("pipeline_over_memcpy_ratio: %.3f (target: at most 3)\n", pipeline / median(copies));
    return 0;
}

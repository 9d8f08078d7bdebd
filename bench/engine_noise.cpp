// The CPU engine's own cost, measured in one run against plain work on the same bytes:
//  - a 1024 x 1024 RGBA8 4-octave value-noise output on one core, against a tight loop in this
//    file that computes the same bytes with the same algorithm;
//  - a constant RGBA8 output of the same size against a memset of its bytes;
//  - the noise output on all cores (up to 8) against one core.
// Each time is the best of several rounds. The reference loop's bytes are checked against the
// engine's before anything is printed.
#include "parvex/parvex_engine.h"
#include "parvex/parvex_linker.h"
#include "pvx/format/Assembly.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The side as a power of two. The "$outputsize" default below holds this exponent rather than a
// pixel count, so 10 gives 1 << 10 = 1024 pixels a side.
constexpr uint32_t kExponent = 10;
constexpr uint32_t kSide = 1u << kExponent;
// Each measurement keeps the shortest of this many rounds, so rounds slowed by the scheduler or
// cold caches drop out.
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// Runs the work kRounds times and returns the shortest wall-clock time in seconds. Starting from
// 1e30 makes the first round always replace it.
double bestSeconds(const std::function<void()>& work)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round)
    {
        auto begin = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return best;
}

// An engine binary with one RGBA8 output of the recipe, sized by a "$outputsize" input that
// defaults to 1024 x 1024.
std::vector<uint8_t> binaryOf(const pvx::format::Recipe& recipe)
{
    pvx::format::Assembly assembly;
    pvx::format::AssemblyInput size;
    // Uid 1 is the value that sizeInput names below, and the output's uid 2 is what the linker
    // selects. The two uids must differ because assembly uids are unique across inputs and
    // outputs.
    size.uid = 1;
    size.type = InputType_Integer2;
    size.identifier = "$outputsize";
    // An Integer2 value is stored as raw 4-byte components: {10, 10} is the size exponent for each
    // axis, and the last two components are unused.
    size.defaultValue.raw = {kExponent, kExponent, 0, 0};
    assembly.inputs.push_back(size);
    pvx::format::AssemblyOutput output;
    output.uid = 2;
    output.format = ParvexPixelFormat_RGBA8;
    output.recipe = recipe;
    output.hasSizeInput = true;
    output.sizeInput = 1;
    assembly.outputs.push_back(output);
    std::vector<uint8_t> bytes = pvx::format::writeAssembly(assembly);

    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
    parvexLinkerHandleInit(&handle, context);
    // A new session is opened before the assembly is pushed. Only after the push is output uid 2
    // selected for linking.
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    ParvexLinkerAssembly_ record{0, 0, bytes.data(), bytes.size(), 1, 0};
    parvexLinkerHandlePushAssemblyEx(handle, &record);
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_Output, 2);
    const void* data = nullptr;
    uint64_t length = 0;
    parvexLinkerHandleLink(handle, &data, &length);
    // The linked bytes are copied out before the handle and context that produced them are
    // released, and data is not read after that.
    std::vector<uint8_t> binary(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return binary;
}

// Written by the completion callback and read and released by EngineRun. Because there is a single
// slot, only one texture can be held at a time, and each run releases it before the next start.
ParvexTexture_ gTexture{};

// The OutputCompleted callback fetches the finished output at index into gTexture. The trailing
// argument is ignored.
void takeTexture(ParvexHandle_* handle, uint32_t index, uintptr_t)
{
    parvexHandleGetOutputs(handle, 0, index, 1, &gTexture);
}

// std::aligned_alloc takes the alignment first and the size second, which is the reverse of the
// callback's order.
void* allocatePixels(uint64_t size, uint64_t alignment) { return std::aligned_alloc(size_t(alignment), size_t(size)); }
void freePixels(void* pointer) { std::free(pointer); }

// One engine handle on a binary; times its output on a given number of cores.
class EngineRun
{
public:
    // The callbacks are registered on the context before the handle is created on it. ok() is true
    // only when parvexHandleInit returns Parvex_Success.
    explicit EngineRun(const std::vector<uint8_t>& binary)
    {
        parvexContextInitImpl(&mContext, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, ParvexEngineID_SystemMemory);
        parvexContextSetCallback(mContext, ParvexCallback_OutputCompleted, reinterpret_cast<ParvexCallbackFn>(&takeTexture));
        parvexContextSetCallback(mContext, ParvexCallback_Allocate, reinterpret_cast<ParvexCallbackFn>(&allocatePixels));
        parvexContextSetCallback(mContext, ParvexCallback_Free, reinterpret_cast<ParvexCallbackFn>(&freePixels));
        mOk = parvexHandleInit(&mHandle, mContext, binary.data(), binary.size(), nullptr) == Parvex_Success;
    }
    ~EngineRun()
    {
        // The handle is released only if init produced one. The context is released after it.
        if (mHandle)
            parvexHandleRelease(mHandle);
        parvexContextRelease(mContext);
    }
    bool ok() const { return mOk; }

    // Applies the core count as a hard resource setting, then times whole computations of output 0
    // with bestSeconds.
    double seconds(uint32_t cores)
    {
        ParvexHardResources_ resources{};
        // Only the first cores of the 32 slots stay enabled. For example, cores = 1 excludes slots
        // 1 to 31.
        for (uint32_t i = 0; i < 32; ++i)
            resources.coreExcluded[i] = i < cores ? 0 : 1;
        resources.memoryBudget = resources.memoryBudgetMax = 0x20004000ull;
        parvexHandleSwitchHard(mHandle, PARVEX_SWITCH_HARD_APPLY, &resources, nullptr, 0);
        // Each round pushes output 0, starts the handle and releases gTexture right away. The code
        // therefore relies on the callback having filled gTexture by the time start returns, and
        // the timing includes allocation and release.
        return bestSeconds([this] {
            uint32_t output = 0;
            parvexHandlePushOutputs(mHandle, 0, &output, 1, 1);
            parvexHandleStart(mHandle, 0);
            parvexContextTextureRelease(mContext, &gTexture);
        });
    }

    // One computation copied out: 1024 * 1024 * 4 = 4,194,304 bytes. It runs with whatever
    // resource setting was last applied.
    std::vector<uint8_t> bytes()
    {
        uint32_t output = 0;
        parvexHandlePushOutputs(mHandle, 0, &output, 1, 1);
        parvexHandleStart(mHandle, 0);
        const uint8_t* pixels = static_cast<const uint8_t*>(gTexture.pixels);
        std::vector<uint8_t> copy(pixels, pixels + size_t(kSide) * kSide * 4);
        parvexContextTextureRelease(mContext, &gTexture);
        return copy;
    }

private:
    ParvexContext_* mContext = nullptr;
    ParvexHandle_* mHandle = nullptr;
    bool mOk = false;
};

// ---- The reference: the engine's default noise (black to white, 8 cells, seed 0, 4 octaves,
// no offset) written as one tight loop over lattice tables prepared per column and per row.

uint32_t finishHash(uint32_t h)
{
    // Shift-xor and multiply steps mix the lattice key. The caller keeps only the upper 24 bits.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// The two wrapped cell indices of one coordinate, each already multiplied by its axis factor,
// together with the smoothstep weight of the high cell and its complement.
struct Lattice
{
    uint32_t low, high;
    float weight, notWeight;
};

// For example, column x = 1023 with period 8 gives position 0.99951 and scaled 7.996, so cell is
// 7, low is 7 and high wraps to 0. The noise therefore tiles at the edge.
Lattice latticeAt(float position, int period, uint32_t factor)
{
    float scaled = position * float(period);
    int cell = int(std::floor(scaled));
    float f = scaled - float(cell);
    // The smoothstep 3f^2 - 2f^3 is 0 at f = 0 and 1 at f = 1, with zero slope at both ends.
    float weight = f * f * (3 - 2 * f);
    // C++ % keeps the sign of a negative cell, so the double modulo maps, for example, cell -1
    // with period 8 to 7.
    uint32_t low = uint32_t(((cell % period) + period) % period);
    uint32_t high = uint32_t((((cell + 1) % period) + period) % period);
    return {low * factor, high * factor, weight, 1 - weight};
}

void referenceNoise(uint8_t* pixels)
{
    constexpr int kOctaves = 4, kPeriod = 8;
    const float step = 1.0f / float(kSide);
    // The array is static so its 4 x 1024 entries of 16 bytes (64 KiB) stay off the stack. It is
    // refilled on every call.
    static Lattice columns[kOctaves][kSide];
    for (int k = 0; k < kOctaves; ++k)
        for (uint32_t x = 0; x < kSide; ++x)
            columns[k][x] = latticeAt((float(x) + 0.5f) * step, kPeriod << k, 0x8da6b343u);
    const float amplitudes[kOctaves] = {1.0f, 0.5f, 0.25f, 0.125f};
    // The amplitudes sum to 1.875, and dividing by this sum brings the weighted total back into
    // [0, 1].
    const float weight = 1.0f + 0.5f + 0.25f + 0.125f;
    for (uint32_t y = 0; y < kSide; ++y)
    {
        Lattice rows[kOctaves];
        uint32_t seeds[kOctaves];
        for (int k = 0; k < kOctaves; ++k)
        {
            rows[k] = latticeAt((float(y) + 0.5f) * step, kPeriod << k, 0xd8163841u);
            // The multiplication wraps modulo 2^32. Octave 0 gets seed 0, so its keys are the
            // factored lattice indices alone.
            seeds[k] = uint32_t(k) * 1013u * 0xcb1ab31fu;
        }
        for (uint32_t x = 0; x < kSide; ++x)
        {
            float sum = 0;
            for (int k = 0; k < kOctaves; ++k)
            {
                const Lattice& c = columns[k][x];
                const Lattice& r = rows[k];
                uint32_t top = r.low ^ seeds[k], bottom = r.high ^ seeds[k];
                // This scale maps the 24-bit value left after >> 8 into [0, 1).
                float scale = 1.0f / 16777216.0f;
                // Bilinear blend: each row blends its two column corners by the column weight,
                // then the two rows are blended by the row weight.
                float upper = float(finishHash(c.low ^ top) >> 8) * scale * c.notWeight +
                              float(finishHash(c.high ^ top) >> 8) * scale * c.weight;
                float lower = float(finishHash(c.low ^ bottom) >> 8) * scale * c.notWeight +
                              float(finishHash(c.high ^ bottom) >> 8) * scale * c.weight;
                sum += amplitudes[k] * (upper * r.notWeight + lower * r.weight);
            }
            float t = sum / weight;
            // Clamp, scale to 255, add 0.5 and truncate, which rounds to nearest: t = 0.5 gives
            // 127.5 + 0.5, so 128. This must match the engine to the byte, because the check below
            // compares bytes exactly.
            uint8_t grey = uint8_t(double(std::min(std::max(t, 0.0f), 1.0f) * 255.0f) + 0.5);
            uint8_t* pixel = pixels + (size_t(y) * kSide + x) * 4;
            // The grey value goes into R, G and B, and alpha is opaque.
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
}

} // namespace

int main()
{
    // The noise recipe keeps every default, and the reference loop mirrors those defaults.
    EngineRun noise(binaryOf(pvx::format::Recipe::withDefaults(pvx::format::Pattern::Noise)));
    pvx::format::Recipe constantRecipe = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Constant);
    // The constant output uses a fixed colour in its first parameter.
    constantRecipe.params[0].value = {0.2f, 0.4f, 0.6f, 1.0f};
    EngineRun constant(binaryOf(constantRecipe));
    if (!noise.ok() || !constant.ok())
    {
        std::fprintf(stderr, "bench_engine_noise: the engine refused a binary\n");
        return 1;
    }

    std::vector<uint8_t> reference(size_t(kSide) * kSide * 4);
    referenceNoise(reference.data());
    // No hard resource setting has been applied yet. The benchmark stops unless every byte
    // matches, so the ratio compares the same work.
    if (noise.bytes() != reference)
    {
        std::fprintf(stderr, "bench_engine_noise: the reference loop does not compute the engine's bytes\n");
        return 1;
    }

    // hardware_concurrency can return 0. The clamp keeps the count between 1 and 8.
    uint32_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Timing rewrites the reference buffer with the same bytes it already holds.
    double referenceSeconds = bestSeconds([&] { referenceNoise(reference.data()); });
    double noiseOneCore = noise.seconds(1);
    double noiseAllCores = noise.seconds(cores);
    std::vector<uint8_t> filled(reference.size());
    double memsetSeconds = bestSeconds([&] {
        std::memset(filled.data(), 0x66, filled.size());
        // Keep the fill from being optimised away.
        volatile uint8_t sink = filled[filled.size() / 2];
        (void)sink;
    });
    double constantSeconds = constant.seconds(1);

    std::printf("noise 1024x1024 RGBA8, one core: engine %.2f ms, reference loop %.2f ms\n", noiseOneCore * 1e3,
                referenceSeconds * 1e3);
    std::printf("constant 1024x1024 RGBA8, one core: engine %.3f ms, memset %.3f ms\n", constantSeconds * 1e3,
                memsetSeconds * 1e3);
    std::printf("noise on %u cores: %.2f ms\n", cores, noiseAllCores * 1e3);
    // For example, 12 ms for the engine against 10 ms for the loop prints 1.20. On 8 cores, the
    // speedup target is 0.6 * 8 = 4.8.
    std::printf("noise_engine_vs_reference_loop: %.2f (target: at most 1.3)\n", noiseOneCore / referenceSeconds);
    std::printf("constant_engine_vs_memset: %.1f (target: at most 20)\n", constantSeconds / memsetSeconds);
    std::printf("noise_speedup_on_%u_cores: %.2f (target: at least %.1f)\n", cores, noiseOneCore / noiseAllCores,
                0.6 * cores);
    // The program returns 0 even when a target is missed. The targets are only printed.
    return 0;
}

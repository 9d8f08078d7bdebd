// convertImage of a 2048 x 2048 render result into a host image, against one memcpy of
// the result's bytes. The ratio is the conversion's bandwidth over memcpy's, best run of
// each (the bytes being the same, memcpy time over conversion time).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <parvex/framework/renderresult.h>

#include "ParvexHelpers.h"
#include "zolt/core/Host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kSide = 2048;
constexpr int kRuns = 7;

Parvora::RenderResultPtr resultOver(std::vector<std::uint8_t>& pixels, std::uint8_t format)
{
    Parvora::TextureAgnostic texture{};
    texture.mTexture.pixels = pixels.data();
    texture.mTexture.width = kSide;
    texture.mTexture.height = kSide;
    texture.mTexture.format = format;
    texture.mTexture.channelOrder = PARVEX_CHANNEL_ORDER_RGBA;
    texture.mTexture.mipmaps = 1;
    texture.mPlatform = 0;
    return Parvora::RenderResultPtr(
        new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) Parvora::RenderResult(texture, nullptr, nullptr));
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best conversion time and best memcpy time of the engine's bytes of one format.
void measure(const char* name, std::uint8_t format, size_t bytesPerPixel)
{
    const size_t bytes = size_t(kSide) * kSide * bytesPerPixel;
    std::vector<std::uint8_t> source(bytes);
    for (size_t i = 0; i < bytes; ++i)
        source[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    std::vector<std::uint8_t> work(bytes);
    std::vector<std::uint8_t> target(bytes);

    double convertBest = 1e9;
    double copyBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::memcpy(work.data(), source.data(), bytes); // the conversion rewrites its buffer
        Parvora::RenderResultPtr result = resultOver(work, format);
        Clock::time_point start = Clock::now();
        CZtUser_Image image = convertImage(result.get());
        convertBest = std::min(convertBest, seconds(start));
        if (image.Width() != kSide)
            std::fprintf(stderr, "%s: conversion gave no image\n", name);

        start = Clock::now();
        std::memcpy(target.data(), source.data(), bytes);
        copyBest = std::min(copyBest, seconds(start));
    }
    const double mb = bytes / 1e6;
    std::printf("%s convertImage: %.1f MB/s, memcpy: %.1f MB/s\n", name, mb / convertBest, mb / copyBest);
    std::printf("convert_%s_bandwidth_ratio: %.3f (target: at least 0.5)\n", name, copyBest / convertBest);
}

} // namespace

int main()
{
    zolt::Host host;
    measure("rgba8", ParvexPixelFormat_RGBA8, 4);
    measure("rgba16", ParvexPixelFormat_RGBA16, 8);
    return 0;
}

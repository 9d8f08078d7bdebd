// BakeImageToTarga of a 2048 x 2048 RGBA8 host image (as the automatic export writes it,
// without sRGB conversion) against one fwrite of the same bytes. The ratio is fwrite
// time over bake time, best run of each.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "zolt/ZoltBake.h"
#include "zolt/ZoltTempFiles.h"
#include "zolt/core/Host.h"
#include "zolt/sdk/CZtUser_ImageService.h"
#include "zolt/sdk/CZtUser_ImageWrite.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kSide = 2048;
constexpr int kRuns = 5;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    zolt::Host host;
    const size_t bytes = size_t(kSide) * kSide * 4;
    std::vector<std::uint8_t> pixels(bytes);
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    CZtUser_Image image;
    CZtUser_ImageService().New(image, kSide, kSide, 4, 0);
    CZtUser_ImageWrite write(image);
    for (unsigned y = 0; y < kSide; ++y)
        write.SetLine(y, 4, pixels.data() + size_t(y) * kSide * 4);

    const std::string bakePath = GetTempName("tga");
    const std::string rawPath = GetTempName("tga");
    if (bakePath.empty() || rawPath.empty()) {
        std::fprintf(stderr, "bench_bake_targa: no temporary file can be made in /tmp\n");
        return 1;
    }
    double bakeBest = 1e9;
    double writeBest = 1e9;
    double srgbBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        if (!BakeImageToTarga(image, bakePath, false))
            std::fprintf(stderr, "bench_bake_targa: the bake failed\n");
        bakeBest = std::min(bakeBest, seconds(start));

        start = Clock::now();
        BakeImageToTarga(image, bakePath, true);
        srgbBest = std::min(srgbBest, seconds(start));

        start = Clock::now();
        if (FILE* file = std::fopen(rawPath.c_str(), "wb")) {
            std::fwrite(pixels.data(), 1, bytes, file);
            std::fclose(file);
        }
        writeBest = std::min(writeBest, seconds(start));
    }
    DeleteTempFile(bakePath.c_str());
    DeleteTempFile(rawPath.c_str());

    std::printf("BakeImageToTarga: %.2f ms, with sRGB: %.2f ms, fwrite of the same bytes: %.2f ms\n",
        bakeBest * 1e3, srgbBest * 1e3, writeBest * 1e3);
    std::printf("bake_targa_speed_ratio: %.3f (target: at least 0.5)\n", writeBest / bakeBest);
    return 0;
}

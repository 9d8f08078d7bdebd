// BakeImageToTarga of a 2048 x 2048 RGBA8 host image (as the automatic export writes it,
// without sRGB conversion) against a bare durable write of the same file bytes: write to
// a file beside the target, fsync it, rename it over the target, fsync the folder. The
// bake must do all of that too (a power cut leaves the old or the new file whole), so the
// bare write is the fastest the bake could be. The ratio is durable-write time over bake
// time, best run of each.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "filewrite/FileWrite.h"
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

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes to path + ".part", flushes it, renames it to path and flushes the folder.
// "" when done, else why not (the ".part" file is then removed).
std::string durableWrite(const std::string& path, const std::string& folder, const std::vector<char>& bytes)
{
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return part + ": " + std::strerror(errno);
    bool ok = filewrite::writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        const std::string reason = part + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return reason;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return "";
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
        std::fprintf(stderr, "bench_bake_targa: no temporary file can be made in %s\n", TempFolder().c_str());
        return 1;
    }
    std::string failure;
    if (!BakeImageToTarga(image, bakePath, false, &failure)) {
        std::fprintf(stderr, "bench_bake_targa: the bake failed: %s\n", failure.c_str());
        DeleteTempFile(bakePath.c_str());
        DeleteTempFile(rawPath.c_str());
        return 1;
    }
    const std::vector<char> fileContent = fileBytes(bakePath);

    double bakeBest = 1e9;
    double durableBest = 1e9;
    double srgbBest = 1e9;
    for (int run = 0; run < kRuns && failure.empty(); ++run) {
        Clock::time_point start = Clock::now();
        if (!BakeImageToTarga(image, bakePath, false, &failure) && failure.empty())
            failure = "the bake failed";
        bakeBest = std::min(bakeBest, seconds(start));

        start = Clock::now();
        if (!BakeImageToTarga(image, bakePath, true, &failure) && failure.empty())
            failure = "the sRGB bake failed";
        srgbBest = std::min(srgbBest, seconds(start));

        start = Clock::now();
        if (failure.empty())
            failure = durableWrite(rawPath, rawPath.substr(0, rawPath.rfind('/')), fileContent);
        durableBest = std::min(durableBest, seconds(start));
    }
    DeleteTempFile(bakePath.c_str());
    DeleteTempFile(rawPath.c_str());
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_bake_targa: %s\n", failure.c_str());
        return 1;
    }

    std::printf("BakeImageToTarga: %.2f ms, with sRGB: %.2f ms, durable write of the same %zu bytes: %.2f ms\n",
        bakeBest * 1e3, srgbBest * 1e3, fileContent.size(), durableBest * 1e3);
    std::printf("bake_targa_speed_ratio: %.3f (target: at least 0.5)\n", durableBest / bakeBest);
    return 0;
}

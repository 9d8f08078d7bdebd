// Opens the largest sample archive into a package description (archive container through the
// linker, description XML into the model) and compares it with a bare TinyXML parse of the same
// XML text. Prints the best time per round of each and their ratio; the target is at most 1.5.
#include <parvex/framework/package.h>

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::string largestArchive(const std::string& folder)
{
    std::string best;
    std::uintmax_t bestSize = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".pvxar" || !entry.is_regular_file())
            continue;
        if (entry.file_size() > bestSize)
        {
            bestSize = entry.file_size();
            best = entry.path().string();
        }
    }
    return best;
}

// Best mean time per call of each kind of work, in microseconds. Batches of the two alternate, so
// that a change in machine load affects both alike.
template <class First, class Second>
std::pair<double, double> bestMicroseconds(int batches, int callsPerBatch, First first, Second second)
{
    auto batchTime = [callsPerBatch](auto& work)
    {
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < callsPerBatch; ++call)
            work();
        const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
        return elapsed.count() / callsPerBatch;
    };
    std::pair<double, double> best(1e300, 1e300);
    for (int batch = 0; batch < batches; ++batch)
    {
        best.first = std::min(best.first, batchTime(first));
        best.second = std::min(best.second, batchTime(second));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : largestArchive(PARVEX_SAMPLE_MATERIALS_DIR);
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (path.empty() || bytes.empty())
    {
        std::fprintf(stderr, "no archive to open (%s)\n", path.c_str());
        return 1;
    }

    const Parvora::PackageDesc reference(bytes.data(), bytes.size());
    if (!reference.isValid())
    {
        std::fprintf(stderr, "%s does not open\n", path.c_str());
        return 1;
    }
    const std::string xml(reference.getXmlString().c_str());

    // Many short batches: the best of them is the least disturbed by other work on the machine.
    const int batches = 300;
    const int calls = 20;
    std::size_t sink = 0;
    auto openPackage = [&] {
        Parvora::PackageDesc package(bytes.data(), bytes.size());
        sink += package.getGraphs().size();
    };
    auto parseOnly = [&] {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        sink += document.Error() ? 0 : 1;
    };
    // Warm both paths up before measuring.
    bestMicroseconds(2, calls, openPackage, parseOnly);
    const auto [packageTime, parseTime] = bestMicroseconds(batches, calls, openPackage, parseOnly);

    std::printf("archive: %s (%zu bytes, XML %zu bytes, %zu graphs)\n", path.c_str(), bytes.size(), xml.size(),
                reference.getGraphs().size());
    std::printf("open into the model: %.2f us\n", packageTime);
    std::printf("bare TinyXML parse:  %.2f us\n", parseTime);
    std::printf("description_open_over_tinyxml_parse: %.3f (target: at most 1.5)\n", packageTime / parseTime);
    return sink == 0 ? 1 : 0;
}

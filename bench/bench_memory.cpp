// Peak resident memory of the process when four 2048 x 2048 RGBA8 outputs of one material
// are rendered and held as host images, per byte of those images: once for data outputs
// (linear clips, computed at 8 bits) and once for base-colour outputs (sRGB clips, computed
// at 16 bits and reduced). Each runs in a process of its own, whose peak it measures.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchArchive.h"
#include "ParvexRegistry.h"
#include "zolt/core/Host.h"
#include "zolt/sdk.h"

namespace {

// The description of four outputs; USE is replaced by each output's channel markup.
const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="32">
  <graphs count="1">
    <graph pkgurl="pkg://bench/four" label="Four">
      <outputs count="4">
        <output uid="2" identifier="a" format="0" mipmaps="0">USE</output>
        <output uid="3" identifier="b" format="0" mipmaps="0">USE</output>
        <output uid="4" identifier="c" format="0" mipmaps="0">USE</output>
        <output uid="5" identifier="d" format="0" mipmaps="0">USE</output>
      </outputs>
      <inputs count="1">
        <input identifier="$outputsize" uid="1" type="8" default="11,11" alteroutputs="2,3,4,5"/>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

const char* const kRecipes = R"(<pvxrecipes>
  <recipe output="2" pattern="constant"/>
  <recipe output="3" pattern="gradient"/>
  <recipe output="4" pattern="checker"/>
  <recipe output="5" pattern="tiles"/>
</pvxrecipes>
)";

const char* const kOutputs[] = {"a", "b", "c", "d"};

} // namespace

// Loads the material with its outputs marked by `use`, holds its four images and prints the
// peak; the exit status tells whether it worked.
int measure(const char* name, const char* use)
{
    std::string xml = kXml;
    for (std::size_t at = xml.find("USE"); at != std::string::npos; at = xml.find("USE"))
        xml.replace(at, 3, use);

    std::string folder;
    std::string archive;
    if (!packBenchArchive("bench_memory", "four", xml.c_str(), kRecipes, folder, archive))
        return 1;

    zolt::Host host;
    host.makeCurrent();
    zolt::Ref<zolt::Scene> scene = host.newScene();
    CZtUser_Item item;
    CZtUser_Scene(scene.get()).NewItem("Parvex", item);
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    if (registry->addParvex(item, "four", archive) != 0) {
        std::fprintf(stderr, "bench_memory: %s: the archive did not load\n", archive.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::vector<CZtUser_Image> held;
    double bytes = 0.0;
    for (const char* output : kOutputs) {
        CZtUser_Image image;
        registry->grabImageFromFramework(image, "four", output);
        if (!image.test() || image.Width() != 2048 || image.Height() != 2048) {
            std::fprintf(stderr, "bench_memory: output %s gave no 2048 x 2048 image\n", output);
            registry->removeParvex("four");
            std::filesystem::remove_all(folder);
            return 1;
        }
        bytes += 2048.0 * 2048.0 * 4.0;
        held.push_back(image);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    const double allowance = 2.0 + 32.0 * 1024.0 * 1024.0 / bytes;
    std::printf("peak resident memory per byte of the held images, %s outputs: %.3f (target: at most %.3f)\n", name,
        peak / bytes, allowance);
    std::fflush(stdout);
    held.clear();
    registry->removeParvex("four");
    std::filesystem::remove_all(folder);
    return 0;
}

int main()
{
    const struct {
        const char* name;
        const char* use;
    } kinds[] = {
        {"data", ""},
        {"base-colour", "<outputgui label=\"Colour\"><channels><channel names=\"baseColor\"/></channels></outputgui>"},
    };
    int status = 0;
    for (const auto& kind : kinds) {
        const pid_t child = fork();
        if (child == 0)
            _exit(measure(kind.name, kind.use));
        int childStatus = 1;
        if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
            WEXITSTATUS(childStatus) != 0) {
            std::fprintf(stderr, "bench_memory: the %s measurement failed\n", kind.name);
            status = 1;
        }
    }
    return status;
}

// An edit of the bricks' brick colour, which feeds the 8-bit base colour output, at 2048 x 2048:
// the new value set, a synchronous render, the result handed to a host image. The same edit is
// made on two materials of the same archive, alternately: one whose output follows an sRGB clip
// (computed at 16 bits and encoded) and one whose output follows a linear clip (computed at
// 8 bits). Prints the median time of each and their ratio (target: at most 1.5: the 16-bit
// result adds only its bytes to write and read).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "OutputColourSpace.h"
#include "ParvexRegistry.h"
#include "zolt/core/Host.h"
#include "zolt/sdk.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kEdits = 20;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Value> Parvora::InputInstanceNumerical<Value>* numericInput(Parvora::GraphInstance& graph,
    const char* identifier)
{
    for (const Parvora::InputInstancePtr& input : graph.getInputs())
        if (input->mDesc.mIdentifier == identifier)
            return dynamic_cast<Parvora::InputInstanceNumerical<Value>*>(input.get());
    return nullptr;
}

// One material of the bricks archive at 2048 x 2048 whose base colour follows a clip of the
// given colour space.
struct Material {
    std::string key;
    Parvora::InputInstanceNumerical<Parvora::Math::Vector3<float>>* brickColour = nullptr;

    bool load(ParvexRegistry& registry, CZtUser_Item& item, const std::string& archive, bool sRGB)
    {
        if (registry.addParvex(item, key, archive) != 0)
            return false;
        Parvora::GraphInstance* graph = registry.getParvexFromName(key);
        auto* size = graph ? numericInput<Parvora::Math::Vector2<int>>(*graph, "$outputsize") : nullptr;
        brickColour = graph ? numericInput<Parvora::Math::Vector3<float>>(*graph, "brick_color") : nullptr;
        Parvora::OutputInstance* output = graph ? findOutputByIdentifier(*graph, "basecolor") : nullptr;
        if (!size || !brickColour || !output)
            return false;
        size->setValue(Parvora::Math::Vector2<int>(11, 11));
        registry.activateOutput(key, "basecolor");
        setOutputColourSpace(*output, sRGB);
        return true;
    }

    // One edit; its time in seconds, or a negative number when it gave no 2048 x 2048 image.
    double edit(ParvexRegistry& registry, float red)
    {
        const Clock::time_point begin = Clock::now();
        brickColour->setValue(Parvora::Math::Vector3<float>(red, 0.22f, 0.15f));
        registry.render(key);
        CZtUser_Image image;
        registry.grabImageFromFramework(image, key, "basecolor");
        const double took = std::chrono::duration<double>(Clock::now() - begin).count();
        return image.test() && image.Width() == 2048 && image.Height() == 2048 ? took : -1.0;
    }
};

} // namespace

int main()
{
    const std::string archive = std::string(PARVEX_SAMPLE_MATERIALS_DIR) + "/bricks.pvxar";
    zolt::Host host;
    host.makeCurrent();
    zolt::Ref<zolt::Scene> scene = host.newScene();
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    CZtUser_Item srgbItem, linearItem;
    CZtUser_Scene(scene.get()).NewItem("Parvex", srgbItem);
    CZtUser_Scene(scene.get()).NewItem("Parvex", linearItem);
    Material srgb{"srgb"}, linear{"linear"};
    if (!srgb.load(*registry, srgbItem, archive, true) || !linear.load(*registry, linearItem, archive, false)) {
        std::fprintf(stderr, "bench_colour_edit: %s: the bricks material did not load\n", archive.c_str());
        return 1;
    }

    std::vector<double> srgbTimes, linearTimes;
    bool failed = false;
    // The first edit of each computes every output at the new size; it is not counted.
    for (int run = -1; run < kEdits && !failed; ++run) {
        const float red = 0.3f + 0.01f * float(run + 1);
        const double a = srgb.edit(*registry, red);
        const double b = linear.edit(*registry, red);
        failed = a < 0.0 || b < 0.0;
        if (run >= 0) {
            srgbTimes.push_back(a);
            linearTimes.push_back(b);
        }
    }
    registry->removeParvex(srgb.key);
    registry->removeParvex(linear.key);
    if (failed) {
        std::fprintf(stderr, "bench_colour_edit: an edit gave no 2048 x 2048 image\n");
        return 1;
    }
    const double srgbTime = median(srgbTimes), linearTime = median(linearTimes);
    std::printf("sRGB clip edit time: %.2f ms\n", srgbTime * 1e3);
    std::printf("linear clip edit time: %.2f ms\n", linearTime * 1e3);
    std::printf("srgb_over_linear_edit_ratio: %.3f (target: at most 1.5)\n", srgbTime / linearTime);
    return 0;
}

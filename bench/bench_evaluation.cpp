// One evaluation of a material item with one 1024 x 1024 output, as the item modifier
// runs it: tweaks applied from the channels, a synchronous render, the result handed to
// a host image. Prints the plug-in's own time (everything but the engine's compute)
// against one memcpy of the output's bytes (target: at most 3), and, for information
// only, as a fraction of the engine's compute.
// The engine's compute is timed inside the same evaluation: it begins when the engine
// allocates the output's pixels and ends at the framework's next allocation on that
// thread, the render result made in the engine's completion callback.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <atomic>
#include <functional>
#include <thread>

#include <parvex/framework/globalcallbacks.h>

#include "BenchArchive.h"
#include "ParvexRegistry.h"
#include "zolt/core/Host.h"
#include "zolt/sdk.h"

namespace {

const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="31">
  <graphs count="1">
    <graph pkgurl="pkg://bench/noise" label="Noise">
      <outputs count="1"><output uid="2" identifier="noise" format="0" mipmaps="0"/></outputs>
      <inputs count="2">
        <input identifier="$outputsize" uid="1" type="8" default="10,10" alteroutputs="2"/>
        <input identifier="$randomseed" uid="3" type="4" default="0" alteroutputs="2"/>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

const char* const kRecipes = R"(<pvxrecipes>
  <recipe output="2" pattern="noise"><param name="seed" input="$randomseed"/></recipe>
</pvxrecipes>
)";

const int kRuns = 15;
const size_t kOutputBytes = 1024u * 1024u * 4u;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Framework memory that timestamps the engine's compute of the output.
class ComputeTimer : public Parvora::GlobalCallbacks {
public:
    void* memoryAlloc(std::size_t size, std::size_t alignment) override
    {
        void* block = Parvora::GlobalCallbacks::memoryAlloc(size, alignment);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        const std::size_t self = std::hash<std::thread::id>()(std::this_thread::get_id());
        if (size >= kOutputBytes) {
            mThread = self;
            mBegin = now;
            mArmed = true;
        } else if (mArmed && mThread == self) {
            mEnd = now;
            mArmed = false;
        }
        return block;
    }

    // The last compute's duration in seconds; 0 when none was seen since the last call.
    double take()
    {
        const bool seen = !mArmed && mEnd > mBegin;
        const double took = seen ? std::chrono::duration<double>(Clock::duration(mEnd - mBegin)).count() : 0.0;
        mBegin = mEnd = 0;
        return took;
    }

private:
    std::atomic<bool> mArmed{false};
    std::atomic<std::size_t> mThread{0};
    std::atomic<Clock::rep> mBegin{0};
    std::atomic<Clock::rep> mEnd{0};
};

double memcpyTime()
{
    std::vector<unsigned char> from(kOutputBytes, 1), to(kOutputBytes, 0);
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        from[run] = static_cast<unsigned char>(run);
        const Clock::time_point begin = Clock::now();
        std::memcpy(to.data(), from.data(), kOutputBytes);
        best = std::min(best, seconds(begin));
        if (to[run] != from[run])
            return -1.0;
    }
    return best;
}

} // namespace

int main()
{
    static ComputeTimer timer;
    Parvora::GlobalCallbacks::setInstance(&timer);

    std::string folder;
    std::string archive;
    if (!packBenchArchive("bench_evaluation", "noise", kXml, kRecipes, folder, archive))
        return 1;

    zolt::Host host;
    host.makeCurrent();
    zolt::Ref<zolt::Scene> scene = host.newScene();
    CZtUser_Item item;
    CZtUser_Scene(scene.get()).NewItem("Parvex", item);
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const std::string key = "bench";
    if (registry->addParvex(item, key, archive) != 0) {
        std::fprintf(stderr, "bench_evaluation: %s: the archive did not load\n", archive.c_str());
        return 1;
    }
    CZtUser_CommandService commands;
    for (const Parvora::InputInstancePtr& input : registry->getParvexFromName(key)->getInputs()) {
        const std::string id(input->mDesc.mIdentifier.c_str());
        commands.ExecuteArgString(0xFFFFFFFFu, 0, registry->createTweakLink(item, key, id).c_str());
        registry->syncTweak(key, id);
    }
    registry->activateOutput(key, "noise");
    const int seed = item.ChannelIndex("randomseed");

    double bestOwn = 1e30, engineOfBest = 0.0;
    for (int run = 0; run <= kRuns; ++run) {
        // A new seed in the channel, as the user would edit it: the output must be computed.
        CZtUser_ChannelWrite writer;
        writer.from(item, 0.0);
        writer.Integer(item, static_cast<unsigned>(seed), run + 1);
        CZtUser_Image image;
        const Clock::time_point begin = Clock::now();
        const bool changed = registry->applyTweaks(item, key, 0.0);
        registry->render(key);
        registry->grabImageFromFramework(image, key, "noise");

        const double took = seconds(begin);
        const double engine = timer.take();
        if (!changed || !image.test() || image.Width() != 1024 || engine <= 0.0) {
            std::fprintf(stderr, "bench_evaluation: the evaluation computed no 1024 x 1024 image\n");
            return 1;
        }
        // The first run links the graph.
        if (run > 0 && took - engine < bestOwn) {
            bestOwn = took - engine;
            engineOfBest = engine;
        }
    }
    const double copy = memcpyTime();
    registry->removeParvex(key);
    std::filesystem::remove_all(folder);
    if (copy <= 0.0) {
        std::fprintf(stderr, "bench_evaluation: the memcpy measurement failed\n");
        return 1;
    }
    // The engine stand-in computes on every core, so this figure measures the stand-in more
    // than the plug-in: it is shown for information. The memcpy figure is the one to hold.
    std::printf("plug-in time per engine compute time: %.4f (no target: the engine stand-in uses every core)\n",
                bestOwn / engineOfBest);
    std::printf("plug-in time per memcpy of the output: %.2f (target: at most 3)\n", bestOwn / copy);
    return 0;
}

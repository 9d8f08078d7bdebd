// Graph instances destroyed on another thread and from callbacks while the caller pushes, runs,
// flushes and destroys the renderer: before, during and after its destruction. Run under
// ThreadSanitizer and AddressSanitizer (repeated) to find a race or a use after free. Not on the
// fixtures' counting allocator: its lock would order every allocation of the threads, and hide a
// race.

#include "renderfixture.h"
#include "gate.h"
#include "watchdog.h"

#include "newobject.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::Gate;
using ParvoraTest::numeric;

// The instances whose destruction has returned, on whatever thread.
class GoneInstances
{
public:
    void add(const GraphInstance* instance)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGone.insert(instance);
    }

    bool contains(const GraphInstance* instance)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mGone.count(instance) != 0;
    }

    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mGone.size();
    }

private:
    std::mutex mMutex;
    std::set<const GraphInstance*> mGone;
};

// Destroys the instances handed to it on a thread of its own, in order; after a batch it may
// release a gate.
class Destroyer
{
public:
    explicit Destroyer(GoneInstances& gone) : mGone(gone), mThread([this] { work(); }) {}
    Destroyer(const Destroyer&) = delete;
    Destroyer& operator=(const Destroyer&) = delete;
    ~Destroyer()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }

    // The instances become the destroyer's (the caller keeps no share of them); then, when given,
    // runs once the batch is destroyed.
    void hand(std::vector<shared_ptr<GraphInstance>> batch, std::function<void()> then = nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mBatches.push_back(Batch{std::move(batch), std::move(then)});
        }
        mWake.notify_all();
    }

    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mIdle.wait(lock, [this] { return mBatches.empty() && !mBusy; });
    }

private:
    struct Batch
    {
        std::vector<shared_ptr<GraphInstance>> instances;
        std::function<void()> then;
    };

    void work()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [this] { return mStop || !mBatches.empty(); });
            if (mBatches.empty())
                return;
            Batch batch = std::move(mBatches.front());
            mBatches.pop_front();
            mBusy = true;
            lock.unlock();
            for (shared_ptr<GraphInstance>& instance : batch.instances)
            {
                const GraphInstance* address = instance.get();
                instance.reset();
                mGone.add(address);
                std::this_thread::yield();
            }
            if (batch.then)
                batch.then();
            lock.lock();
            mBusy = false;
            mIdle.notify_all();
        }
    }

    GoneInstances& mGone;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<Batch> mBatches;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread;
};

// Records that no callback names an instance whose destruction has returned, destroys doomed
// instances inside their first callback, and may hold one callback at a gate until it is opened.
class WatchingCallbacks : public Parvora::RenderCallbacks
{
public:
    explicit WatchingCallbacks(GoneInstances& gone) : mGone(gone) {}

    void outputComputed(unsigned int, unsigned long, const GraphInstance* graph, OutputInstance*) override
    {
        if (mGone.contains(graph))
            mNamedGone.fetch_add(1);
        shared_ptr<GraphInstance> doomed;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            if (graph == mGated)
            {
                mGated = nullptr;
                mHeld = true;
                mChanged.notify_all();
                if (!mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mOpen; }))
                    mGateTimedOut = true;
            }
            auto found = mDoomed.find(graph);
            if (found == mDoomed.end())
                return;
            doomed = std::move(found->second);
            mDoomed.erase(found);
        }
        // Not under mMutex: the destruction takes the renderer's state-table locks.
        doomed.reset();
        mGone.add(graph);
        mDestroyed.fetch_add(1);
    }

    void doom(shared_ptr<GraphInstance> instance)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const GraphInstance* key = instance.get();
        mDoomed.emplace(key, std::move(instance));
    }

    // The next callback on that instance waits until open().
    void gate(const GraphInstance* instance)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGated = instance;
        mOpen = false;
    }

    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mHeld; });
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

    std::atomic<int> mNamedGone{0};
    std::atomic<int> mDestroyed{0};
    bool mGateTimedOut = false;

private:
    GoneInstances& mGone;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<const GraphInstance*, shared_ptr<GraphInstance>> mDoomed;
    const GraphInstance* mGated = nullptr;
    bool mHeld = false;
    bool mOpen = false;
};

std::vector<shared_ptr<GraphInstance>> make(const PackageDesc& package, std::size_t count, int size)
{
    Parvora::vector<shared_ptr<GraphInstance>> made;
    for (std::size_t i = 0; i < count; ++i)
        Parvora::instantiate(made, package);
    for (const shared_ptr<GraphInstance>& graph : made)
        numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(size, size));
    return std::vector<shared_ptr<GraphInstance>>(made.begin(), made.end());
}

void pushChanged(Renderer& renderer, GraphInstance& graph)
{
    auto& roughness = numeric<float>(graph, "roughness");
    roughness.setValue(roughness.getValue() + 0.0625f);
    for (const OutputInstancePtr& output : graph.getOutputs())
        output->flagAsDirty();
    renderer.push(graph);
}

TEST(InstancesDestroyedAcrossThreads, WhileTheRendererRendersAndIsDestroyed)
{
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_TRUE(package.isValid());
    // All made up front: no instance takes the address of one destroyed before.
    std::vector<shared_ptr<GraphInstance>> kept = make(package, 2, 6);
    std::vector<shared_ptr<GraphInstance>> whileRendering = make(package, 6, 3);
    std::vector<shared_ptr<GraphInstance>> duringDestruction = make(package, 40, 3);
    std::vector<shared_ptr<GraphInstance>> afterDestruction = make(package, 4, 3);
    std::vector<shared_ptr<GraphInstance>> doomed = make(package, 6, 3);
    // Held in its callback while the renderer is destroyed, then destroyed by that callback.
    std::vector<shared_ptr<GraphInstance>> last = make(package, 1, 3);
    std::vector<std::weak_ptr<GraphInstance>> watched;
    for (const auto* group : {&whileRendering, &duringDestruction, &afterDestruction, &doomed, &last})
        for (const shared_ptr<GraphInstance>& graph : *group)
            watched.push_back(graph);

    GoneInstances gone;
    WatchingCallbacks callbacks(gone);
    Destroyer destroyer(gone);
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->setRenderCallbacks(&callbacks);

    // Doomed before their first push: each goes in the first callback that names it.
    std::vector<GraphInstance*> doomedPushed;
    for (shared_ptr<GraphInstance>& graph : doomed)
    {
        doomedPushed.push_back(graph.get());
        callbacks.doom(std::move(graph));
    }
    GraphInstance* lastInstance = last[0].get();
    callbacks.doom(std::move(last[0]));

    // While the renderer renders: the caller pushes and runs, the second thread destroys instances
    // it pushed, and callbacks destroy theirs.
    for (std::size_t i = 0; i < whileRendering.size(); ++i)
    {
        pushChanged(*renderer, *whileRendering[i]);
        pushChanged(*renderer, *doomedPushed[i]);
        renderer->run(Renderer::Run_Asynchronous, i);
    }
    destroyer.hand(std::move(whileRendering));
    for (int round = 0; round < 8; ++round)
    {
        pushChanged(*renderer, *kept[std::size_t(round) % kept.size()]);
        renderer->run(round % 3 == 0 ? 0u : unsigned(Renderer::Run_Asynchronous), std::size_t(round));
        if (round % 4 == 1)
            renderer->flush();
    }
    destroyer.waitIdle();
    renderer->flush();
    EXPECT_EQ(callbacks.mDestroyed.load(), int(doomedPushed.size())) << "each doomed instance went in its callback";

    // During the destruction: instances the renderer holds go on the second thread while the
    // render thread waits in a callback of the last doomed instance, which then destroys it.
    for (const auto* group : {&duringDestruction, &afterDestruction})
        for (const shared_ptr<GraphInstance>& graph : *group)
            pushChanged(*renderer, *graph);
    renderer->run(Renderer::Run_Asynchronous, 100);
    for (const shared_ptr<GraphInstance>& graph : kept)
        pushChanged(*renderer, *graph);
    pushChanged(*renderer, *lastInstance);
    callbacks.gate(lastInstance);
    renderer->run(Renderer::Run_Asynchronous, 101);
    ASSERT_TRUE(callbacks.waitHeld()) << "the render thread never called back for the last instance";
    // The first ones go while the destruction waits for the held callback; the others after it is
    // let go, while the destruction ends the render loop and drops the state table.
    std::vector<shared_ptr<GraphInstance>> whileHeld(duringDestruction.begin(), duringDestruction.begin() + 4);
    duringDestruction.erase(duringDestruction.begin(), duringDestruction.begin() + 4);
    destroyer.hand(std::move(whileHeld), [&callbacks] {
        // A moment for the caller to be inside the destruction, which waits for this callback.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        callbacks.open();
    });
    destroyer.hand(std::move(duringDestruction));
    renderer.reset();
    EXPECT_FALSE(callbacks.mGateTimedOut);

    // After the destruction: instances it held go on the second thread.
    destroyer.hand(std::move(afterDestruction));
    destroyer.waitIdle();

    EXPECT_EQ(callbacks.mNamedGone.load(), 0) << "a callback named an instance whose destruction had returned";
    EXPECT_TRUE(gone.contains(lastInstance)) << "the last instance went in its callback";
    for (const std::weak_ptr<GraphInstance>& instance : watched)
        EXPECT_TRUE(instance.expired());
    // The kept instances outlive the renderer and go on this thread.
    kept.clear();
}

} // namespace

namespace
{

// Destroys the other instance inside its first callback on its own one, once the other renderer
// calls back too.
class CrossingCallbacks : public Parvora::RenderCallbacks
{
public:
    void outputComputed(unsigned int, unsigned long, const GraphInstance* graph, OutputInstance*) override
    {
        if (mGone != nullptr && mGone->contains(graph))
            mNamedGone.fetch_add(1);
        shared_ptr<GraphInstance> victim;
        {
            std::unique_lock<std::mutex> lock(*mMutex);
            if (graph != mOwn || !*mVictim)
                return;
            ++*mInside;
            mChanged->notify_all();
            mChanged->wait_for(lock, std::chrono::seconds(30), [this] { return *mInside == 2; });
            victim = std::move(*mVictim);
        }
        const GraphInstance* address = victim.get();
        victim.reset();
        mGone->add(address);
    }

    const GraphInstance* mOwn = nullptr;
    shared_ptr<GraphInstance>* mVictim = nullptr;
    GoneInstances* mGone = nullptr;
    std::mutex* mMutex = nullptr;
    std::condition_variable* mChanged = nullptr;
    int* mInside = nullptr;
    std::atomic<int> mNamedGone{0};
};

} // namespace

namespace
{

// How a test makes the two instances: every way the public interface has.
enum class Made
{
    ByInstantiate,
    FromThePackagesGraph,
    FromAnotherInstancesDescription,
    FromADescriptionOutsideThePackage
};

std::vector<shared_ptr<GraphInstance>> makeTwo(const PackageDesc& package, Made way)
{
    std::vector<shared_ptr<GraphInstance>> made;
    if (way == Made::ByInstantiate)
        made = make(package, 2, 3);
    for (int i = 0; way != Made::ByInstantiate && i < 2; ++i)
    {
        if (way == Made::FromThePackagesGraph)
            made.push_back(GraphInstance::create(package.shareGraph(0)));
        else if (way == Made::FromAnotherInstancesDescription)
            made.push_back(i == 0 ? make(package, 1, 3)[0] : GraphInstance::create(made[0]->shareDesc()));
        else
            made.push_back(GraphInstance::create(
                shared_ptr<const GraphDesc>(Details::newObject<GraphDesc>(package.getGraphs()[0]))));
        numeric<Math::Vector2<int>>(*made.back(), "$outputsize").setValue(Math::Vector2<int>(3, 3));
    }
    return made;
}

} // namespace

// Two renderers compute the same two instances; each one's callback on its own instance waits until
// the other renderer calls back too, then destroys the other instance, on which the other callback
// runs. Neither destruction waits for the other callback: each render thread holds a share of the
// instance it calls back on, and the instance goes when the last share does, after its callback.
// Renderers do not wait for each other's callbacks, so both callbacks run at once. Every way of
// making an instance gives one the render threads can hold.
TEST(InstancesDestroyedAcrossThreads, ByCallbacksOfTwoRenderersOnEachOthersInstances)
{
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_TRUE(package.isValid());
    const struct
    {
        const char* name;
        Made way;
    } cases[] = {
        {"instances made by instantiate", Made::ByInstantiate},
        {"instances made from the package's graph", Made::FromThePackagesGraph},
        {"instances made from another instance's description", Made::FromAnotherInstancesDescription},
        {"instances made from a description outside the package", Made::FromADescriptionOutsideThePackage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParvoraTest::Watchdog watchdog(c.name);
        std::vector<shared_ptr<GraphInstance>> made = makeTwo(package, c.way);
        shared_ptr<GraphInstance> first = made[0];
        shared_ptr<GraphInstance> second = made[1];
        made.clear();
        const std::weak_ptr<GraphInstance> watched[2] = {first, second};
        GoneInstances gone;
        std::mutex mutex;
        std::condition_variable changed;
        int inside = 0;
        CrossingCallbacks callbacks[2];
        for (int i = 0; i < 2; ++i)
        {
            callbacks[i].mOwn = i == 0 ? first.get() : second.get();
            callbacks[i].mVictim = i == 0 ? &second : &first;
            callbacks[i].mGone = &gone;
            callbacks[i].mMutex = &mutex;
            callbacks[i].mChanged = &changed;
            callbacks[i].mInside = &inside;
        }
        std::unique_ptr<Renderer> renderers[2] = {std::unique_ptr<Renderer>(new Renderer()),
                                                  std::unique_ptr<Renderer>(new Renderer())};
        for (int i = 0; i < 2; ++i)
        {
            renderers[i]->setRenderCallbacks(&callbacks[i]);
            // Its own instance last: the other one is computed (and called back) first.
            GraphInstance* order[2] = {i == 0 ? second.get() : first.get(), i == 0 ? first.get() : second.get()};
            for (GraphInstance* graph : order)
            {
                for (const OutputInstancePtr& output : graph->getOutputs())
                    output->flagAsDirty();
                renderers[i]->push(*graph);
            }
        }
        renderers[0]->run(Renderer::Run_Asynchronous, 0);
        renderers[1]->run(Renderer::Run_Asynchronous, 0);
        renderers[0]->flush();
        renderers[1]->flush();
        EXPECT_EQ(inside, 2) << "the callbacks of the two renderers ran at once";
        EXPECT_TRUE(!first && !second) << "each instance went in a callback";
        EXPECT_TRUE(watched[0].expired() && watched[1].expired());
        EXPECT_EQ(gone.size(), 2u);
        EXPECT_EQ(callbacks[0].mNamedGone.load() + callbacks[1].mNamedGone.load(), 0)
            << "a callback named an instance whose destruction had returned";
        renderers[0].reset();
        renderers[1].reset();
    }
}

namespace
{

// Records the thread an instance is destroyed on.
class DestructionThread final : public Details::GraphInstanceObserver
{
public:
    void notifyDeleted(std::uint32_t) override { mThread = std::this_thread::get_id(); }

    std::thread::id mThread;
};

// Holds the first callback until opened, then reads what the instance reads of its description.
class HoldingCallbacks : public Parvora::RenderCallbacks
{
public:
    void outputComputed(unsigned int, unsigned long, const GraphInstance* graph, OutputInstance* output) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (++mCalls != 1)
            return;
        mChanged.notify_all();
        if (!mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mOpen; }))
        {
            mTimedOut = true;
            return;
        }
        mThread = std::this_thread::get_id();
        mShared = !graph->weak_from_this().expired();
        mLabel = graph->mDesc->mLabel.c_str();
        mFound = graph->findOutput(output->mDesc.mUid) == output;
        mCount = graph->mDesc->mParent->mInstancesCount.load();
    }

    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mCalls != 0; });
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

    int mCalls = 0;
    bool mTimedOut = false;
    std::thread::id mThread;
    bool mShared = false;
    std::string mLabel;
    bool mFound = false;
    std::uint64_t mCount = 0;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

} // namespace

// The integration drops its last share of an instance while a callback runs on it, then destroys
// the package. The render thread's share keeps the instance, its description and its package's core
// (AddressSanitizer reports a read of any of them freed); the instance goes on the render thread
// once the callback has returned, and the core with it.
TEST(InstancesDestroyedAcrossThreads, OnTheRenderThreadAfterTheIntegrationDroppedThemAndTheirPackage)
{
    ParvoraTest::Watchdog watchdog("an instance held by a callback while its package is destroyed");
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    std::unique_ptr<PackageDesc> package(new PackageDesc(bytes.data(), bytes.size()));
    ASSERT_TRUE(package->isValid());
    std::vector<shared_ptr<GraphInstance>> instances = make(*package, 1, 3);
    const std::string label = instances[0]->mDesc->mLabel.c_str();
    const std::weak_ptr<GraphInstance> watched = instances[0];
    const std::weak_ptr<const GraphDesc> described = package->shareGraph(0);
    shared_ptr<DestructionThread> destruction(Details::newObject<DestructionThread>());
    instances[0]->plugState(destruction);
    HoldingCallbacks callbacks;
    Renderer renderer;
    renderer.setRenderCallbacks(&callbacks);
    renderer.push(*instances[0]);
    renderer.run(Renderer::Run_Asynchronous, 0);
    ASSERT_TRUE(callbacks.waitHeld()) << "the render thread never called back";

    instances.clear();
    package.reset();
    EXPECT_FALSE(watched.expired()) << "the render loop holds a share while it calls back";
    callbacks.open();
    renderer.flush();

    EXPECT_FALSE(callbacks.mTimedOut);
    EXPECT_TRUE(callbacks.mShared);
    EXPECT_EQ(callbacks.mLabel, label);
    EXPECT_TRUE(callbacks.mFound);
    EXPECT_EQ(callbacks.mCount, 1u) << "the core counts the live instance";
    EXPECT_EQ(callbacks.mCalls, 1) << "no callback names the instance once its destruction has begun";
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(destruction->mThread, callbacks.mThread) << "destroyed on the render thread, after the callback";
    EXPECT_TRUE(described.expired()) << "the description and the package's core went with the instance";
}

namespace
{

// Framework memory as by default; the free of one armed block first runs an action on the freeing
// thread, outside the hook's own lock (the action may allocate and free).
class FreeHook : public GlobalCallbacks
{
public:
    void memoryFree(void* pointer) override
    {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (pointer != nullptr && pointer == mArmed)
            {
                mArmed = nullptr;
                action.swap(mAction);
                mFired = true;
            }
        }
        if (action)
            action();
        GlobalCallbacks::memoryFree(pointer);
    }

    void arm(const void* block, std::function<void()> action)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = block;
        mAction = std::move(action);
        mFired = false;
    }

    bool fired()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFired;
    }

private:
    std::mutex mMutex;
    const void* mArmed = nullptr;
    std::function<void()> mAction;
    bool mFired = false;
};

// Told first (plugged before any renderer) when the instance's destruction begins.
class DestructionBegins final : public Details::GraphInstanceObserver
{
public:
    void notifyDeleted(std::uint32_t) override { mBegun.open(); }

    Gate mBegun;
};

// How many times the recorder saw each output of the instance computed.
std::vector<int> computedOutputs(ParvoraTest::RecordingCallbacks& recorder, const GraphInstance& graph)
{
    std::vector<int> counts(graph.getOutputs().size(), 0);
    for (const ParvoraTest::RecordingCallbacks::Call& call : recorder.calls())
        for (std::size_t j = 0; j < counts.size(); ++j)
            if (call.output == graph.getOutputs()[j].get())
                ++counts[j];
    return counts;
}

} // namespace

// The caller pushes instances without running and switches the engine; another thread drops the
// last share of one of them (the dropped one) while the switch rebuilds the renderer's state table:
// the free of the dropped instance's old graph state lets it go, and waits until its destruction has
// returned, or, when the instance is still plugged into the table (whose lock the switching thread
// holds), until it has begun. The table never reads the instance once it is freed (AddressSanitizer
// reports a use after free), the next run computes every output of each kept instance once, and no
// callback names the dropped one.
TEST(InstancesDestroyedAcrossThreads, WhileTheCallerSwitchesTheEngine)
{
    const struct
    {
        const char* name;
        // The building job's pushes: 'a' and 'b' the kept instances, 'D' the dropped one.
        const char* pushes;
        // A run of all three first: the engine holds graph states and a linked handle.
        bool ranBefore;
    } cases[] = {
        {"the dropped instance pushed alone", "D", false},
        {"the dropped instance between two kept ones", "aDb", false},
        {"the dropped instance pushed twice around a kept one", "DaD", false},
        {"the dropped instance between two kept ones, after a run of all three", "aDb", true},
        {"the dropped instance pushed alone, after a run of all three", "D", true},
    };
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FreeHook hook;
        ParvoraTest::ScopedCallbacks install(hook);
        ParvoraTest::Watchdog watchdog(c.name);
        PackageDesc package(bytes.data(), bytes.size());
        ASSERT_TRUE(package.isValid());
        std::vector<shared_ptr<GraphInstance>> kept = make(package, 2, 3);
        shared_ptr<GraphInstance> dropped = make(package, 1, 3)[0];
        const GraphInstance* droppedAddress = dropped.get();
        const std::weak_ptr<GraphInstance> watched = dropped;
        shared_ptr<DestructionBegins> destruction(Details::newObject<DestructionBegins>());
        dropped->plugState(destruction);
        GraphInstance* byName[] = {kept[0].get(), kept[1].get(), dropped.get()};
        auto named = [&](char name) { return byName[name == 'a' ? 0 : name == 'b' ? 1 : 2]; };

        ParvoraTest::RecordingCallbacks recorder;
        GoneInstances gone;
        Destroyer destroyer(gone);
        Renderer renderer;
        renderer.setRenderCallbacks(&recorder);
        if (c.ranBefore)
        {
            for (GraphInstance* graph : byName)
                renderer.push(*graph);
            renderer.run(0, 0);
            recorder.clear();
        }
        for (const char* name = c.pushes; *name != '\0'; ++name)
            pushChanged(renderer, *named(*name));

        Details::RendererImpl& impl = *renderer.mRendererImpl;
        const void* oldState = nullptr;
        {
            std::lock_guard<std::mutex> lock(impl.mMutex);
            oldState = impl.mStates.mInstances.at(dropped->mInstanceUid).graphState.get();
        }
        Gate returned;
        hook.arm(oldState, [&] {
            // Still plugged into the table, the instance's destruction waits for the table's lock,
            // which this thread holds: then only its start is waited for.
            bool plugged = false;
            {
                std::lock_guard<std::mutex> lock(dropped->mStatesMutex);
                plugged = dropped->mStates.size() > 1;
            }
            std::vector<shared_ptr<GraphInstance>> batch;
            batch.push_back(std::move(dropped));
            destroyer.hand(std::move(batch), [&returned] { returned.open(); });
            if (plugged)
                destruction->mBegun.wait();
            else
                returned.wait();
        });
        EXPECT_TRUE(renderer.switchEngineLibrary(nullptr));
        EXPECT_TRUE(hook.fired()) << "the switch freed the dropped instance's graph state";
        destroyer.waitIdle();
        EXPECT_TRUE(watched.expired());

        renderer.run(0, 0);
        for (const char* name = c.pushes; *name != '\0'; ++name)
        {
            if (*name == 'D')
                continue;
            const GraphInstance& graph = *named(*name);
            EXPECT_EQ(computedOutputs(recorder, graph), std::vector<int>(graph.getOutputs().size(), 1))
                << "kept instance " << *name;
        }
        for (const ParvoraTest::RecordingCallbacks::Call& call : recorder.calls())
            EXPECT_NE(call.graph, droppedAddress) << "a callback named the dropped instance";
        EXPECT_TRUE(recorder.failedRuns().empty());
    }
}

// The same without forcing an order, as an integration meets it: round after round, the caller
// pushes instances without running and switches the engine while another thread drops the last
// share of half of them. The next run computes every output of each kept instance once.
TEST(InstancesDestroyedAcrossThreads, WhileTheCallerSwitchesTheEngineRoundAfterRound)
{
    constexpr int kRounds = 12;
    constexpr std::size_t kPerRound = 12;
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_TRUE(package.isValid());
    ParvoraTest::Watchdog watchdog("engine switches while instances are dropped on another thread");
    ParvoraTest::RecordingCallbacks recorder;
    GoneInstances gone;
    Destroyer destroyer(gone);
    Renderer renderer;
    renderer.setRenderCallbacks(&recorder);
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<shared_ptr<GraphInstance>> pushed = make(package, kPerRound, 3);
        std::vector<shared_ptr<GraphInstance>> kept;
        std::vector<shared_ptr<GraphInstance>> dropped;
        for (std::size_t i = 0; i < pushed.size(); ++i)
        {
            pushChanged(renderer, *pushed[i]);
            (i % 2 == 0 ? kept : dropped).push_back(std::move(pushed[i]));
        }
        destroyer.hand(std::move(dropped));
        EXPECT_TRUE(renderer.switchEngineLibrary(nullptr));
        destroyer.waitIdle();
        recorder.clear();
        renderer.run(0, 0);
        for (const shared_ptr<GraphInstance>& graph : kept)
            EXPECT_EQ(computedOutputs(recorder, *graph), std::vector<int>(graph->getOutputs().size(), 1));
        std::set<const GraphInstance*> keptAddresses;
        for (const shared_ptr<GraphInstance>& graph : kept)
            keptAddresses.insert(graph.get());
        for (const ParvoraTest::RecordingCallbacks::Call& call : recorder.calls())
            EXPECT_EQ(keptAddresses.count(call.graph), 1u) << "a callback named a dropped instance";
        EXPECT_TRUE(recorder.failedRuns().empty());
    }
}

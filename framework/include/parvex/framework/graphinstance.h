#pragma once

// A live, editable instance of a graph description, with one output instance per output and one
// input instance per input, in the description's order.

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/outputinstance.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace Parvora
{

class PackageDesc;

namespace Details
{

// A set of render states that holds a state of some graph instances; a graph instance tells
// each set it is plugged into when it is destroyed, so that the set drops its state. The instance
// holds a share of each set it is plugged into, so a set outlives every instance that may tell
// it; a set whose owner is gone must answer such a call without reaching the owner.
class GraphInstanceObserver
{
public:
    virtual void notifyDeleted(std::uint32_t instanceUid) = 0;

protected:
    ~GraphInstanceObserver() = default;
};

// Last graph-instance counter used; the next instance gets (counter + 1) | 0x80000000.
extern std::uint32_t gInstanceUid;

} // namespace Details

// Owned by shared pointers (as instantiate makes them), an instance lets a render thread keep a share
// of it while a callback runs on it (see rendercallbacks.h).
class GraphInstance : public std::enable_shared_from_this<GraphInstance>
{
public:
    // Builds the output and input instances; the description and its package must outlive the
    // instance.
    explicit GraphInstance(const GraphDesc& desc);
    GraphInstance(const GraphInstance&) = delete;
    GraphInstance& operator=(const GraphInstance&) = delete;
    // May run on any thread, inside a render callback too (on this very instance as well), also
    // while a renderer that holds a state of it is destroyed on another thread; no callback names
    // the instance afterwards. An instance owned by shared pointers never meets a callback on it:
    // the render thread holds a share while it calls back, and when that share is the last one the
    // instance is destroyed on the render thread once the callback has returned. An instance owned
    // otherwise waits for a render callback running on it, so it must not be destroyed while its
    // thread holds a lock that the callback takes. Like every other member, it must not run while
    // another thread uses the instance (pushes it, for one).
    ~GraphInstance();

    const vector<OutputInstancePtr>& getOutputs() const { return mOutputs; }
    const vector<InputInstancePtr>& getInputs() const { return mInputs; }

    // The instance whose description has that uid, or null.
    OutputInstance* findOutput(std::uint32_t uid) const;
    InputInstanceBase* findInput(std::uint32_t uid) const;

    // Called by a state set when it makes a state of this instance: the instance keeps a share of
    // the set (once, however often the set plugs itself) and tells it of its destruction.
    void plugState(const shared_ptr<Details::GraphInstanceObserver>& states);
    // Drops the instance's share of the set; nothing when it holds none. A renderer's state table
    // calls it for every instance it still holds when it is destroyed, on its own thread: no
    // instance keeps a share of a table that is gone.
    void unplugState(const Details::GraphInstanceObserver* states);

    const GraphDesc* mDesc;
    std::uint32_t mInstanceUid;
    vector<OutputInstancePtr> mOutputs;
    vector<InputInstancePtr> mInputs;
    // The sets the instance is plugged into; guarded by mStatesMutex, since a destroyed renderer
    // unplugs its set on its own thread.
    vector<shared_ptr<Details::GraphInstanceObserver>> mStates;
    std::mutex mStatesMutex;
};

// Appends one new graph instance per graph of the package, in the package's order.
void instantiate(vector<shared_ptr<GraphInstance>>& instances, const PackageDesc& package);

} // namespace Parvora

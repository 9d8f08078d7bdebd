#pragma once

// A live, editable instance of a graph description, with one output instance per output and one
// input instance per input, in the description's order.

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/outputinstance.h>

#include <atomic>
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

// Last graph-instance counter used; the next instance gets (counter + 1) | 0x80000000. Atomic:
// instances are made on any thread.
extern std::atomic<std::uint32_t> gInstanceUid;

} // namespace Details

// Every instance is owned by shared pointers (only create and instantiate make one), so that a
// renderer holds a share of it while it calls back on it: when and where an instance may be
// destroyed is said in rendercallbacks.h. It holds a share of its description and of its package's
// core, however the description was made (a package's graph, a copy of one): the package may be
// destroyed first.
class GraphInstance : public std::enable_shared_from_this<GraphInstance>
{
    // Only create can give one: no instance is made on the stack or owned otherwise.
    class Key
    {
        friend class GraphInstance;
        Key() {}
    };

public:
    // A new instance of the description (a package's graph comes from PackageDesc::shareGraph),
    // with one output and one input instance per output and input of it. A null description, one
    // whose package's core is gone, or one whose mParent was not set by GraphDesc::setParent (see
    // GraphDesc::mParentCore) throws std::invalid_argument with the reason, and nothing is made.
    static shared_ptr<GraphInstance> create(shared_ptr<const GraphDesc> desc);

    GraphInstance(Key, shared_ptr<const GraphDesc> desc);
    GraphInstance(const GraphInstance&) = delete;
    GraphInstance& operator=(const GraphInstance&) = delete;
    // Runs when the last share goes, on that thread: see rendercallbacks.h. Like every other
    // member, it must not run while another thread uses the instance (pushes it, for one).
    ~GraphInstance();

    // The share of the description the instance holds (another instance of it may be made from it).
    const shared_ptr<const GraphDesc>& shareDesc() const { return mDescShare; }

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

private:
    shared_ptr<const GraphDesc> mDescShare;
    // The share of the package's core (null outside a package) that mDesc->mParent points at.
    std::shared_ptr<Details::PackageCore> mCoreShare;

public:
    const GraphDesc* mDesc;
    std::uint32_t mInstanceUid;
    vector<OutputInstancePtr> mOutputs;
    vector<InputInstancePtr> mInputs;
    // The sets the instance is plugged into; guarded by mStatesMutex, since a destroyed renderer
    // unplugs its set on its own thread.
    vector<shared_ptr<Details::GraphInstanceObserver>> mStates;
    std::mutex mStatesMutex;
};

// Appends one new graph instance per graph of the package, in the package's order (each made by
// GraphInstance::create).
void instantiate(vector<shared_ptr<GraphInstance>>& instances, const PackageDesc& package);

} // namespace Parvora

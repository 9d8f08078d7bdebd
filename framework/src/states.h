#pragma once

// The renderer's state table: one graph state per graph instance it was given, by instance uid.
//
// An instance may be destroyed on any thread (a callback on the render thread may destroy its own
// instance), while the caller's side pushes and runs: notifyDeleted then only marks the entry, under
// the guard (the renderer's mutex), and the table itself changes on the caller's side alone. Every
// other member is called on the caller's side with the guard held, but fill, which reads no entry
// that notifyDeleted writes.

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/memory.h>

#include "graphstate.h"

#include <cstdint>
#include <mutex>

namespace Parvora
{
namespace Details
{

class LinkGraphs;

class States : public GraphInstanceObserver
{
public:
    struct Instance
    {
        shared_ptr<GraphState> graphState;
        // Null once the instance is destroyed; purge then drops the entry.
        GraphInstance* graphInstance;
    };

    explicit States(std::mutex& guard);
    States(const States&) = delete;
    States& operator=(const States&) = delete;
    // Unplugs every instance.
    ~States();

    // The instance's graph state, made (and the instance plugged) on first use.
    GraphState& operator[](GraphInstance& instance);
    // The live instance of that uid, or null.
    GraphInstance* getInstanceFromUid(std::uint32_t uid) const;
    // Any thread: the instance of that uid is being destroyed. Takes the guard, marks its entry and
    // waits for a callback running on the instance; no later callback names it.
    void notifyDeleted(std::uint32_t uid) override;
    // Drops the entries of destroyed instances.
    void purge();
    // Unplugs every instance and drops every entry.
    void clear();
    // Every graph state once, ascending by graph-state uid.
    void fill(LinkGraphs& graphs) const;
    // Destroys every untaken result made by the engine with that uid.
    void releaseRenderResults(std::uint32_t engineUid);

    map<std::uint32_t, Instance> mInstances;

private:
    std::mutex& mGuard;
};

} // namespace Details
} // namespace Parvora

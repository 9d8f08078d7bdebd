#pragma once

// The renderer's state table: one graph state per graph instance it was given, by instance uid.
//
// The table changes on the caller's side alone, with the guard (the renderer's mutex) held; fill
// alone runs without it, and reads no entry that another thread writes. An instance may be
// destroyed on any thread (a callback on the render thread may destroy its own instance) while the
// caller's side pushes, runs, switches the engine or destroys the renderer: it tells the table
// through a link that it holds a share of, and the link reaches the table only while the table
// lives. Under the guard, the table then marks the instance's entry (purge drops it later on the
// caller's side); the table never touches an instance but through an entry it finds unmarked under
// the guard, so an instance is never reached once its destruction has passed the guard.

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

class States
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
    // Cuts the link first, unplugging the live instances from it: an instance destroyed from then
    // on, on any thread, reaches nothing of the table.
    ~States();

    // The instance's graph state, made (and the instance plugged into the link) on first use.
    GraphState& operator[](GraphInstance& instance);
    // The live instance of that uid, or null.
    GraphInstance* getInstanceFromUid(std::uint32_t uid) const;
    // Drops the entries of destroyed instances.
    void purge();
    // Drops every entry and unplugs the live instances from the link (a later push plugs them again).
    // With the guard held.
    void clear();
    // The same, but for the entries of the kept uids (each with an unmarked entry), which get new
    // graph states of their instances (answered in kept). A kept instance stays plugged all along:
    // its destruction, on any thread, marks its entry under the guard, so the table never reads an
    // instance whose destruction it was not told of. With the guard held.
    void clearExcept(map<std::uint32_t, GraphState*>& kept);
    // Every graph state once, ascending by graph-state uid.
    void fill(LinkGraphs& graphs) const;
    // Destroys every untaken result made by the engine with that uid.
    void releaseRenderResults(std::uint32_t engineUid);

    map<std::uint32_t, Instance> mInstances;

private:
    class Link;

    // Any thread, through the link: the instance of that uid is being destroyed. Marks its entry
    // under the guard.
    void markDeleted(std::uint32_t uid);
    // With the guard held: every instance of an unmarked entry gives back its share of the link.
    void unplugLiveInstances();

    std::mutex& mGuard;
    shared_ptr<Link> mLink;
};

} // namespace Details
} // namespace Parvora

#pragma once

// The renderer's state table: one graph state per graph instance it was given, by instance uid.

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/memory.h>

#include "graphstate.h"

#include <cstdint>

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
        GraphInstance* graphInstance;
    };

    States() = default;
    States(const States&) = delete;
    States& operator=(const States&) = delete;
    // Unplugs every instance.
    ~States();

    // The instance's graph state, made (and the instance plugged) on first use.
    GraphState& operator[](GraphInstance& instance);
    // The live instance of that uid, or null.
    GraphInstance* getInstanceFromUid(std::uint32_t uid) const;
    // The instance of that uid is being destroyed: drop its entry.
    void notifyDeleted(std::uint32_t uid) override;
    // Unplugs every instance and drops every entry.
    void clear();
    // Every graph state once, ascending by graph-state uid.
    void fill(LinkGraphs& graphs) const;
    // Destroys every untaken result made by the engine with that uid.
    void releaseRenderResults(std::uint32_t engineUid);

    map<std::uint32_t, Instance> mInstances;
};

} // namespace Details
} // namespace Parvora

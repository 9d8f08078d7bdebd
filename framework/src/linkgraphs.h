#pragma once

// The graph states to link, ascending by graph-state uid.

#include <parvex/framework/memory.h>

#include "graphstate.h"

namespace Parvora
{
namespace Details
{

class LinkGraphs
{
public:
    struct OrderPredicate
    {
        bool operator()(const shared_ptr<GraphState>& a, const shared_ptr<GraphState>& b) const
        {
            return a->mUid < b->mUid;
        }
    };

    // The sorted union with other; where both hold a state of the same uid, other's is kept.
    void merge(const LinkGraphs& other);

    vector<shared_ptr<GraphState>> mGraphs;
};

} // namespace Details
} // namespace Parvora

/*
 * Merges two graph-state lists, each ascending by uid, in one linear pass.
 */
#include "linkgraphs.h"

namespace Parvora
{
namespace Details
{

void LinkGraphs::merge(const LinkGraphs& other)
{
    if (mGraphs.empty())
    {
        mGraphs = other.mGraphs;
        return;
    }
    vector<shared_ptr<GraphState>> result;
    result.reserve(mGraphs.size() + other.mGraphs.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < mGraphs.size() || j < other.mGraphs.size())
    {
        if (j == other.mGraphs.size() || (i < mGraphs.size() && mGraphs[i]->mUid < other.mGraphs[j]->mUid))
        {
            result.push_back(mGraphs[i++]);
        }
        else
        {
            // On equal uids this side's state is skipped, so {1,3} here and {3,4} in other give 1,
            // other's 3, then 4.
            if (i < mGraphs.size() && mGraphs[i]->mUid == other.mGraphs[j]->mUid)
                ++i;
            result.push_back(other.mGraphs[j++]);
        }
    }
    mGraphs.swap(result);
}

} // namespace Details
} // namespace Parvora

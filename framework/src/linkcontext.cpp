/*
 * Maps a graph's initial input and output uids to the uids the linker ends up using, by looking
 * them up in the graph binary's lists sorted by initial uid and rewriting an entry when the linker
 * reports a collision.
 */
#include "linkcontext.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

LinkContext::LinkContext(ParvexLinkerHandle_* linkerHandle, GraphBinary& graphBinary, std::uint32_t stateUid)
    : mLinkerHandle(linkerHandle), mGraphBinary(graphBinary), mStateUid(stateUid)
{
}

std::uint32_t* LinkContext::getTranslated(bool output, std::uint32_t uid, bool) const
{
    const vector<GraphBinary::Entry*>& sorted =
        output ? mGraphBinary.mOutputsByInitialUid : mGraphBinary.mInputsByInitialUid;
    // Binary search, so both lists must stay sorted ascending by initialUid; a uid not present
    // yields null.
    auto found = std::lower_bound(sorted.begin(), sorted.end(), uid,
                                  [](const GraphBinary::Entry* e, std::uint32_t u) { return e->initialUid < u; });
    if (found == sorted.end() || (*found)->initialUid != uid)
        return nullptr;
    return &(*found)->translatedUid;
}

std::uint32_t LinkContext::translateUid(bool output, std::uint32_t uid, bool topLevel) const
{
    const std::uint32_t* translated = getTranslated(output, uid, topLevel);
    return translated != nullptr ? *translated : uid;
}

void LinkContext::notifyLinkerUIDCollision(std::uint32_t collisionType, std::uint32_t previousUid,
                                           std::uint32_t newUid)
{
    // The entry is found by its initial uid; a uid the graph lacks is ignored.
    if (std::uint32_t* translated = getTranslated(collisionType == 0, previousUid))
        *translated = newUid;
}

} // namespace Details
} // namespace Parvora

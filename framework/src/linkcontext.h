#pragma once

// One graph state while its assembly is pushed into the linker: it turns the uids of the
// graph's description into those of the engine binary, as the linker's collision notices say.

#include <parvex/parvex_linker.h>
#include <parvex/framework/memory.h>

#include "graphbinary.h"

#include <cstdint>

namespace Parvora
{
namespace Details
{

class LinkContext
{
public:
    LinkContext(ParvexLinkerHandle_* linkerHandle, GraphBinary& graphBinary, std::uint32_t stateUid);

    // The translated uid of an output (or input), or uid itself when the graph has none of it.
    std::uint32_t translateUid(bool output, std::uint32_t uid, bool topLevel = true) const;
    // Address of the translated uid of an output (or input) of that initial uid, or null.
    std::uint32_t* getTranslated(bool output, std::uint32_t uid, bool topLevel = true) const;
    // The linker renamed a colliding uid: type 0 an output, any other an input.
    void notifyLinkerUIDCollision(std::uint32_t collisionType, std::uint32_t previousUid, std::uint32_t newUid);

    ParvexLinkerHandle_* mLinkerHandle;
    GraphBinary& mGraphBinary;
    std::uint32_t mStateUid;
    vector<void*> mStackLevels;
};

} // namespace Details
} // namespace Parvora

/*
 * Holds a context's settings for all of its handles. Exactly one option setting is accepted. The
 * three callback slots are stored atomically, so handles on other threads can read them while they
 * are being set. Each slot keeps the generic callback type and is cast back to its own signature
 * when read.
 */
#include "LinkerContext.h"

namespace pvx::linker {

uint32_t LinkerContext::setOption(uint32_t option, uint32_t value)
{
    // UidCollisionPolicy with value 0 is the only setting accepted; every other option or value
    // returns ErrorUnsupported.
    if (option == ParvexLinkerOption_UidCollisionPolicy && value == 0)
        return ParvexLinker_Success;
    return ParvexLinker_ErrorUnsupported;
}

uint32_t LinkerContext::setCallback(uint32_t id, ParvexLinkerCallbackFn callback)
{
    switch (id)
    {
    case ParvexLinkerCallback_ArchiveXml: mXml = callback; return ParvexLinker_Success;
    case ParvexLinkerCallback_ArchiveAssembly: mAssembly = callback; return ParvexLinker_Success;
    case ParvexLinkerCallback_UidCollision: mCollision = callback; return ParvexLinker_Success;
    default: return ParvexLinker_ErrorUnsupported;
    }
}

ParvexLinkerArchiveXmlFn LinkerContext::xmlCallback() const
{
    return reinterpret_cast<ParvexLinkerArchiveXmlFn>(mXml.load());
}

ParvexLinkerArchiveAssemblyFn LinkerContext::assemblyCallback() const
{
    return reinterpret_cast<ParvexLinkerArchiveAssemblyFn>(mAssembly.load());
}

ParvexLinkerUidCollisionFn LinkerContext::collisionCallback() const
{
    return reinterpret_cast<ParvexLinkerUidCollisionFn>(mCollision.load());
}

} // namespace pvx::linker

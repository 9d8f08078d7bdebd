/*
 * Does one handle's work between the C entry points and its link session: opening archives,
 * starting and feeding sessions, linking, and comparing link results for the cache mapping. Every
 * session call returns ErrorNoSession until selectOutputs starts a session. link consumes the
 * session, so a new one must be started before the next link. Each link also moves the input keys
 * of the earlier result aside, and cacheMapping compares them with the new ones.
 */
#include "LinkerHandle.h"

#include "pvx/format/ArchiveContainer.h"

#include <algorithm>
#include <iterator>

namespace pvx::linker {

LinkerHandle::LinkerHandle(std::shared_ptr<LinkerContext> context, ParvexLinkerHandle_* self)
    : mContext(std::move(context)), mSelf(self)
{
}

uint32_t LinkerHandle::openArchive(const void* bytes, uint64_t size)
{
    // A null pointer is accepted only with size zero. An empty archive is passed on, and
    // readArchive decides whether it is valid.
    if (!bytes && size != 0)
        return ParvexLinker_ErrorInvalidArgument;
    format::ArchiveParts parts;
    switch (format::readArchive(bytes, size_t(size), parts))
    {
    case format::ArchiveError::Malformed: return ParvexLinker_ErrorMalformed;
    case format::ArchiveError::MissingPart: return ParvexLinker_ErrorMissingPart;
    case format::ArchiveError::None: break;
    }
    format::Assembly assembly;
    if (!format::readAssembly(parts.assembly.data(), parts.assembly.size(), assembly))
        return ParvexLinker_ErrorMalformed;

    // Callbacks run only after both the archive and its assembly parse, so a malformed archive
    // reports nothing.
    if (ParvexLinkerArchiveXmlFn xml = mContext->xmlCallback())
        xml(mSelf, parts.xmlEntryIndex, parts.xml.c_str());
    if (ParvexLinkerArchiveAssemblyFn asmCallback = mContext->assemblyCallback())
        asmCallback(mSelf, parts.assemblyEntryIndex, parts.assembly.data(), parts.assembly.size());
    return ParvexLinker_Success;
}

uint32_t LinkerHandle::selectOutputs(uint32_t mode, uint32_t uid)
{
    if (mode == ParvexLinkerSelect_NewSession)
    {
        mSession.emplace();
        return ParvexLinker_Success;
    }
    if (mode != ParvexLinkerSelect_Output)
        return ParvexLinker_ErrorUnsupported;
    if (!mSession)
        return ParvexLinker_ErrorNoSession;
    return mSession->select(uid);
}

uint32_t LinkerHandle::pushAssembly(const ParvexLinkerAssembly_& record)
{
    if (!mSession)
        return ParvexLinker_ErrorNoSession;
    if (record.kind != 0)
        return ParvexLinker_ErrorUnsupported;
    if (!record.data && record.size != 0)
        return ParvexLinker_ErrorInvalidArgument;
    // The closure reads the collision callback at each rename, so a callback set between calls
    // takes effect at once.
    auto report = [this](uint32_t type, uint32_t previous, uint32_t next) {
        if (ParvexLinkerUidCollisionFn collision = mContext->collisionCallback())
            collision(mSelf, type, previous, next);
    };
    return mSession->pushAssembly(record.data, size_t(record.size), record.stateUid, report);
}

uint32_t LinkerHandle::createOutput(uint32_t& uid, const ParvexLinkerOutputOptions_& options)
{
    if (!mSession)
        return ParvexLinker_ErrorNoSession;
    return mSession->createDerived(uid, options);
}

uint32_t LinkerHandle::setOutputFormat(uint32_t uid, int32_t format, int32_t mipmaps)
{
    if (!mSession)
        return ParvexLinker_ErrorNoSession;
    return mSession->setOutputFormat(uid, format, mipmaps);
}

uint32_t LinkerHandle::link(const void*& data, uint64_t& size)
{
    if (!mSession)
        return ParvexLinker_ErrorNoSession;
    format::EngineBinary binary = mSession->link(mContext->engineId());
    // The session is dropped even though the binary has been built. Any further select, push,
    // create or link needs a new session first.
    mSession.reset();
    mBinary = format::writeEngineBinary(binary);

    // After link A and then link B, mPreviousKeys holds A's input keys and mLastKeys holds B's.
    mPreviousKeys = std::move(mLastKeys);
    mLastKeys.clear();
    for (const format::BinaryInput& input : binary.inputs)
        mLastKeys.insert({input.stateUid, input.initialUid, input.type});
    data = mBinary.data();
    size = mBinary.size();
    return ParvexLinker_Success;
}

uint32_t LinkerHandle::cacheMapping(ParvexCacheMapping_*& mapping)
{
    std::vector<format::CacheKey> shared;
    // Both sets are already sorted, as set_intersection requires. For example, previous
    // {(1,10,t),(1,11,t)} and last {(1,11,t),(2,12,t)} give {(1,11,t)}, the only key present in
    // both.
    std::set_intersection(mPreviousKeys.begin(), mPreviousKeys.end(), mLastKeys.begin(), mLastKeys.end(),
                          std::back_inserter(shared));
    mMapping = format::writeCacheMapping(shared);
    mapping = reinterpret_cast<ParvexCacheMapping_*>(mMapping.data());
    return ParvexLinker_Success;
}

} // namespace pvx::linker

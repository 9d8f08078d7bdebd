/*
 * Link data that holds an assembly as raw bytes and pushes it into the linker as one record tagged
 * with the context's graph-state uid.
 */
#include "linkdata.h"

#include "linkcontext.h"

#include <parvex/parvex_linker.h>

#include <utility>

namespace Parvora
{
namespace Details
{

LinkData::~LinkData() = default;

const string* LinkData::getAssembly() const
{
    return nullptr;
}

LinkDataAssembly::LinkDataAssembly(const char* bytes, std::size_t size) : mAssembly(bytes, size) {}

LinkDataAssembly::LinkDataAssembly(string&& assembly) : mAssembly(std::move(assembly)) {}

bool LinkDataAssembly::push(LinkContext& context) const
{
    ParvexLinkerAssembly_ record;
    record.kind = 0;
    record.data = mAssembly.data();
    record.size = mAssembly.size();
    record.stateUid = context.mStateUid;
    // The record points into mAssembly; a zero return from the linker counts as success.
    return ::parvexLinkerHandlePushAssemblyEx(context.mLinkerHandle, &record) == 0;
}

const string* LinkDataAssembly::getAssembly() const
{
    return &mAssembly;
}

} // namespace Details
} // namespace Parvora

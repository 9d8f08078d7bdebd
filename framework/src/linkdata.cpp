#include "linkdata.h"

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

const string* LinkDataAssembly::getAssembly() const
{
    return &mAssembly;
}

} // namespace Details
} // namespace Parvora

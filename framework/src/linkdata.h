#pragma once

// The link data of a package: its compiled assembly, shared by the package and every graph state
// made from it.

#include <parvex/framework/memory.h>

#include <cstddef>

namespace Parvora
{
namespace Details
{

class LinkContext;

class LinkData
{
public:
    LinkData() = default;
    LinkData(const LinkData&) = delete;
    LinkData& operator=(const LinkData&) = delete;
    virtual ~LinkData();

    // Pushes the graph's assembly into the linker under the context's graph state; true on success.
    virtual bool push(LinkContext& context) const = 0;

    // The assembly bytes; null when this kind of link data holds none.
    virtual const string* getAssembly() const;
};

class LinkDataAssembly : public LinkData
{
public:
    // Copies size bytes, zero bytes included.
    LinkDataAssembly(const char* bytes, std::size_t size);
    // Takes the bytes over without copying them.
    explicit LinkDataAssembly(string&& assembly);

    bool push(LinkContext& context) const override;
    const string* getAssembly() const override;

private:
    string mAssembly;
};

} // namespace Details
} // namespace Parvora

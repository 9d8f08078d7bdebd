#pragma once

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/memory.h>

#include <cstdint>

namespace Parvora
{

namespace Details
{
class LinkData;
}

// The read-only picture of one opened material archive. Graph, input and output instances point
// into it, so a package must outlive every instance made from it; it is therefore not copyable.
class PackageDesc
{
public:
    // An empty package: no graphs, no XML text, no link data.
    PackageDesc();
    PackageDesc(const PackageDesc&) = delete;
    PackageDesc& operator=(const PackageDesc&) = delete;
    virtual ~PackageDesc();

    const vector<GraphDesc>& getGraphs() const;
    // True when the package has at least one graph.
    bool isValid() const;
    const string& getXmlString() const;
    // The assembly bytes held by the link data; null without link data.
    const string* getAssemblyData() const;

    // Assembly uid ("asmuid" of the description's root element).
    std::uint32_t mAsmUid;
    vector<GraphDesc> mGraphs;
    // The description XML exactly as the archive delivered it.
    string mXmlString;
    // The package's assembly, shared with the graph states made from it.
    shared_ptr<Details::LinkData> mLinkData;
    // Live graph instances made from this package's graphs.
    std::uint64_t mInstancesCount;
};

} // namespace Parvora

#pragma once

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/outputoptions.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Parvora
{

namespace Details
{
class LinkData;
class SharedGraphs;

// What the instances of a package read of it: its graph descriptions, its link data and its count
// of live instances. The package and every instance made from it hold a share, so the package may
// be destroyed while instances live (on a render thread, say): they keep what they read.
class PackageCore
{
public:
    // The package's current graphs (those of its last reading; see PackageDesc::parseXml).
    vector<GraphDesc> mGraphs;
    shared_ptr<LinkData> mLinkData;
    // Atomic: an instance may be destroyed on a render thread while another is made.
    std::atomic<std::uint64_t> mInstancesCount{0};
};
} // namespace Details

// The read-only picture of one opened material archive. What its instances read lives in a core
// they share (Details::PackageCore), so the package may go before them, or read its description
// again (parseXml, init) while they live; it is not copyable.
class PackageDesc
{
public:
    // An empty package: no graphs, no XML text, no link data.
    PackageDesc();
    // Opens an archive held in memory through the linker, reads its description XML and applies
    // the options to every output. Never throws for bad data: a package whose archive cannot be
    // opened or whose description cannot be read has no graphs. Nothing of the caller's buffer is
    // kept.
    PackageDesc(const void* archive, std::size_t size, const OutputOptions& options = OutputOptions());
    // A package from an assembly (copied) and its description XML, without the linker.
    PackageDesc(const void* assembly, std::size_t assemblySize, const char* xml,
                const OutputOptions& options = OutputOptions());
    // The same archive read again with other options: the XML text is copied, the assembly shared.
    PackageDesc(const PackageDesc& other, const OutputOptions& options);
    PackageDesc(const PackageDesc&) = delete;
    PackageDesc& operator=(const PackageDesc&) = delete;
    virtual ~PackageDesc();

    const vector<GraphDesc>& getGraphs() const;
    // A share of graph index that keeps it (and the rest of the core) alive after the package is
    // gone or has read its description again, for GraphInstance::create; null when there is no
    // such graph.
    shared_ptr<const GraphDesc> shareGraph(std::size_t index) const;
    // True when the package has at least one graph.
    bool isValid() const;
    const string& getXmlString() const;
    // The assembly bytes held by the link data; null without link data.
    const string* getAssemblyData() const;

    // Reads mXmlString; on success applies the options to every output, otherwise removes every graph.
    void init(const OutputOptions& options);
    // Reads a description document into mAsmUid and mGraphs. True when the document has its root
    // with "asmuid" and a "graphs" element, however many graphs survive; false otherwise.
    // Like init, it may run while instances of the package's graphs live: the graphs it replaces
    // stay, unchanged and at their addresses, while a share of one of them (shareGraph, an
    // instance) lives, and go with the last such share.
    bool parseXml(const char* xml);
    // Replaces a format whose class is not allowed by the canonical format of the first allowed
    // alternative class; a format of no class, or with no allowed alternative, stays.
    static void fixFormat(int& format, std::uint32_t allowedFormats);

    // Made first, by every constructor; the parent of the package's graphs.
    const shared_ptr<Details::PackageCore> mCore;
    // Assembly uid ("asmuid" of the description's root element).
    std::uint32_t mAsmUid;
    // The core's graphs, under the package's own name.
    vector<GraphDesc>& mGraphs;
    // The description XML exactly as the archive delivered it.
    string mXmlString;
    // The core's link data: the package's assembly, shared with the graph states made from it.
    shared_ptr<Details::LinkData>& mLinkData;
    // The core's count of live graph instances made from the package's graphs, those it replaced
    // by reading again included.
    std::atomic<std::uint64_t>& mInstancesCount;

private:
    // Empties mGraphs for a new reading: the graphs go to the holder of their shares, which frees
    // them with the last share (at once when there is none).
    void retireGraphs();

    // What every share of the current graphs holds (see shareGraph); a new one for each reading.
    shared_ptr<Details::SharedGraphs> mGraphsShare;
};

} // namespace Parvora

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
}

// The read-only picture of one opened material archive. Graph, input and output instances point
// into it, so a package must outlive every instance made from it; it is therefore not copyable.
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
    // True when the package has at least one graph.
    bool isValid() const;
    const string& getXmlString() const;
    // The assembly bytes held by the link data; null without link data.
    const string* getAssemblyData() const;

    // Reads mXmlString; on success applies the options to every output, otherwise removes every graph.
    void init(const OutputOptions& options);
    // Reads a description document into mAsmUid and mGraphs. True when the document has its root
    // with "asmuid" and a "graphs" element, however many graphs survive; false otherwise.
    bool parseXml(const char* xml);
    // Replaces a format whose class is not allowed by the canonical format of the first allowed
    // alternative class; a format of no class, or with no allowed alternative, stays.
    static void fixFormat(int& format, std::uint32_t allowedFormats);

    // Assembly uid ("asmuid" of the description's root element).
    std::uint32_t mAsmUid;
    vector<GraphDesc> mGraphs;
    // The description XML exactly as the archive delivered it.
    string mXmlString;
    // The package's assembly, shared with the graph states made from it.
    shared_ptr<Details::LinkData> mLinkData;
    // Live graph instances made from this package's graphs. Atomic: an instance may be destroyed
    // on the render thread (by a callback) while another is made.
    std::atomic<std::uint64_t> mInstancesCount;
};

} // namespace Parvora

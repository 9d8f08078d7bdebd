#include <parvex/framework/packagedesc.h>

#include "linkdata.h"
#include "newobject.h"

#include <parvex/parvex_linker.h>

#include <cstdint>
#include <utility>

namespace Parvora
{
namespace Details
{

// Held by every share of a package's graphs (PackageDesc::shareGraph): keeps the core alive and,
// once the package has read its description again, the graphs that reading replaced, which those
// shares still point at. The replaced graphs go with the last share.
class SharedGraphs
{
public:
    explicit SharedGraphs(const shared_ptr<PackageCore>& core) : mCore(core) {}

    const shared_ptr<PackageCore> mCore;
    // Empty while the graphs are the package's current ones.
    vector<GraphDesc> mReplaced;
};

} // namespace Details

namespace
{

// What the linker delivers while an archive is opened.
struct OpeningRecord
{
    string mXml;
    string mAssembly;
    // A callback could not keep what it was given (no memory).
    bool mFailed = false;
};

OpeningRecord* openingRecord(ParvexLinkerHandle_* handle)
{
    void* userData = nullptr;
    parvexLinkerHandleGetUserData(handle, &userData);
    return static_cast<OpeningRecord*>(userData);
}

// Callback 2: the description XML, zero-terminated. A later call replaces the earlier text.
void linkerCallbackArchiveXml(ParvexLinkerHandle_* handle, std::uint32_t, const char* xml)
{
    OpeningRecord* record = openingRecord(handle);
    if (record == nullptr)
        return;
    try
    {
        record->mXml.assign(xml != nullptr ? xml : "");
    }
    catch (...)
    {
        record->mFailed = true;
    }
}

// Callback 3: the assembly, exactly size bytes. A later call replaces the earlier bytes.
void linkerCallbackArchiveAsm(ParvexLinkerHandle_* handle, std::uint32_t, const void* bytes, std::uint64_t size)
{
    OpeningRecord* record = openingRecord(handle);
    if (record == nullptr)
        return;
    try
    {
        if (bytes == nullptr)
            record->mAssembly.clear();
        else
            record->mAssembly.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    catch (...)
    {
        record->mFailed = true;
    }
}

// The linker's context and handle for one opening, released whatever happens.
class LinkerOpening
{
public:
    explicit LinkerOpening(OpeningRecord& record)
    {
        parvexLinkerContextInit(&mContext, PARVEX_LINKER_API_VERSION, 0);
        parvexLinkerContextSetCallback(mContext, ParvexLinkerCallback_ArchiveXml,
                                       reinterpret_cast<ParvexLinkerCallbackFn>(&linkerCallbackArchiveXml));
        parvexLinkerContextSetCallback(mContext, ParvexLinkerCallback_ArchiveAssembly,
                                       reinterpret_cast<ParvexLinkerCallbackFn>(&linkerCallbackArchiveAsm));
        parvexLinkerHandleInit(&mHandle, mContext);
        parvexLinkerHandleSetUserData(mHandle, &record);
    }
    LinkerOpening(const LinkerOpening&) = delete;
    LinkerOpening& operator=(const LinkerOpening&) = delete;
    ~LinkerOpening()
    {
        parvexLinkerHandleRelease(mHandle);
        parvexLinkerContextRelease(mContext);
    }

    bool push(const void* archive, std::size_t size)
    {
        return parvexLinkerHandlePushAssemblyMemory(mHandle, archive, size) == ParvexLinker_Success;
    }

private:
    ParvexLinkerContext_* mContext = nullptr;
    ParvexLinkerHandle_* mHandle = nullptr;
};

// Per pixel-format class: the class itself, then its alternatives, most preferred first.
constexpr int matrixFmt[11][11] = {
    {0, 6, 5, 4, 2, 7, 9, 1, 3, 8, 10},  {1, 0, 3, 8, 10, 4, 6, 5, 2, 7, 9},  {2, 9, 7, 0, 6, 5, 4, 3, 10, 8, 1},
    {3, 10, 8, 2, 9, 7, 1, 0, 4, 6, 5},  {4, 6, 5, 0, 2, 7, 9, 1, 3, 8, 10},  {5, 6, 4, 0, 2, 7, 9, 1, 3, 8, 10},
    {6, 5, 4, 0, 2, 7, 9, 1, 3, 8, 10},  {7, 9, 2, 0, 6, 5, 4, 8, 10, 3, 1},  {8, 10, 7, 9, 3, 2, 1, 0, 4, 6, 5},
    {9, 7, 2, 0, 6, 5, 4, 10, 8, 3, 1},  {10, 9, 8, 7, 3, 2, 1, 0, 4, 6, 5},
};

// The canonical format code of each class.
constexpr int fmtList[11] = {0, 12, 16, 28, 1, 9, 17, 80, 92, 64, 76};

// The class of a pixel format; -1 for a format of no class.
int formatClass(int format)
{
    switch (format)
    {
    case 0:
    case 4:
    case 8:
        return 0;
    case 12:
        return 1;
    case 16:
    case 20:
    case 24:
        return 2;
    case 28:
        return 3;
    case 1:
        return 4;
    case 5:
    case 9:
        return 5;
    case 13:
    case 17:
        return 6;
    case 80:
    case 84:
    case 88:
        return 7;
    case 92:
        return 8;
    case 64:
    case 68:
    case 72:
        return 9;
    case 76:
        return 10;
    default:
        return -1;
    }
}

} // namespace

PackageDesc::PackageDesc()
    : mCore(Details::newObject<Details::PackageCore>()), mAsmUid(0), mGraphs(mCore->mGraphs),
      mLinkData(mCore->mLinkData), mInstancesCount(mCore->mInstancesCount),
      mGraphsShare(Details::newObject<Details::SharedGraphs>(mCore))
{
}

PackageDesc::PackageDesc(const void* archive, std::size_t size, const OutputOptions& options) : PackageDesc()
{
    OpeningRecord record;
    {
        LinkerOpening opening(record);
        if (opening.push(archive, size) && !record.mFailed)
            mLinkData = shared_ptr<Details::LinkData>(
                Details::newObject<Details::LinkDataAssembly>(std::move(record.mAssembly)));
    }
    if (mLinkData && !record.mXml.empty())
    {
        mXmlString = std::move(record.mXml);
        init(options);
    }
}

PackageDesc::PackageDesc(const void* assembly, std::size_t assemblySize, const char* xml, const OutputOptions& options)
    : PackageDesc()
{
    const char* bytes = assembly != nullptr ? static_cast<const char*>(assembly) : "";
    mLinkData = shared_ptr<Details::LinkData>(
        Details::newObject<Details::LinkDataAssembly>(bytes, assembly != nullptr ? assemblySize : 0));
    if (xml != nullptr)
        mXmlString = xml;
    init(options);
}

PackageDesc::PackageDesc(const PackageDesc& other, const OutputOptions& options) : PackageDesc()
{
    mXmlString = other.mXmlString;
    mLinkData = other.mLinkData;
    init(options);
}

PackageDesc::~PackageDesc() = default;

const vector<GraphDesc>& PackageDesc::getGraphs() const
{
    return mGraphs;
}

shared_ptr<const GraphDesc> PackageDesc::shareGraph(std::size_t index) const
{
    if (index >= mGraphs.size())
        return shared_ptr<const GraphDesc>();
    return shared_ptr<const GraphDesc>(mGraphsShare, &mGraphs[index]);
}

bool PackageDesc::isValid() const
{
    return !mGraphs.empty();
}

const string& PackageDesc::getXmlString() const
{
    return mXmlString;
}

const string* PackageDesc::getAssemblyData() const
{
    return mLinkData ? mLinkData->getAssembly() : nullptr;
}

void PackageDesc::init(const OutputOptions& options)
{
    if (!parseXml(mXmlString.c_str()))
    {
        mGraphs.clear();
        return;
    }
    for (GraphDesc& graph : mGraphs)
    {
        for (OutputDesc& output : graph.mOutputs)
        {
            const std::int32_t format = output.mFormat;
            const std::uint32_t mipmaps = output.mMipmaps;
            fixFormat(output.mFormat, options.mAllowedFormats);
            if (options.mMipmapMode == 2)
                output.mMipmaps = 1;
            else if (options.mMipmapMode != 0)
                output.mMipmaps = 0;
            if (output.mFormat != format || output.mMipmaps != mipmaps)
                output.mFormatOverridden = true;
        }
    }
}

void PackageDesc::retireGraphs()
{
    // No share points into an empty list.
    if (mGraphs.empty())
        return;
    // Made first, so that a failed allocation leaves the package as it was.
    shared_ptr<Details::SharedGraphs> next(Details::newObject<Details::SharedGraphs>(mCore));
    // A swap moves no graph: every share still points at its graph.
    mGraphsShare->mReplaced.swap(mGraphs);
    mGraphsShare = std::move(next);
}

void PackageDesc::fixFormat(int& format, std::uint32_t allowedFormats)
{
    const int formatClassIndex = formatClass(format);
    // A format of no class, or of an allowed class, stays as it is (4 stays 4, not 0).
    if (formatClassIndex < 0 || ((allowedFormats >> formatClassIndex) & 1u))
        return;
    for (int candidate : matrixFmt[formatClassIndex])
    {
        if ((allowedFormats >> candidate) & 1u)
        {
            format = fmtList[candidate];
            return;
        }
    }
}

} // namespace Parvora

// Opening archives through the linker: parts delivered through callbacks 2 then 3, and
// every malformed archive refused without a callback.
#include "EngineHarness.h"
#include "pvx/format/Assembly.h"

#include <gtest/gtest.h>

using namespace pvxtest;

namespace {

// The file's bytes turned into a string unchanged, for comparing against the XML the linker
// delivers.
std::string readText(const std::string& path)
{
    std::vector<uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace

// For each sample archive: success, the description callback (2) strictly before the assembly
// callback (3), and the delivered XML equal to the sample's description source. The delivered
// assembly must also read back with at least one output.
TEST(ArchiveOpening, SampleArchivesDeliverTheirDescriptionThenTheirAssembly)
{
    for (const char* name : {"bricks", "showcase"})
    {
        SCOPED_TRACE(name);
        OpenedArchive opened = openArchive(readFile(samplePath(std::string(name) + ".pvxar")));
        ASSERT_EQ(opened.result, uint32_t(ParvexLinker_Success));
        EXPECT_EQ(opened.callbacks, (std::vector<int>{ParvexLinkerCallback_ArchiveXml, ParvexLinkerCallback_ArchiveAssembly}));
        EXPECT_EQ(opened.xml, readText(std::string(PARVEX_SAMPLE_SOURCES_DIR) + "/" + name + ".description.xml"));
        pvx::format::Assembly assembly;
        ASSERT_TRUE(pvx::format::readAssembly(opened.assembly.data(), opened.assembly.size(), assembly));
        EXPECT_FALSE(assembly.outputs.empty());
    }
}

// A successful archive must produce exactly the two part callbacks. A refused one must produce
// none, so no partial data reaches the host.
TEST(ArchiveOpening, FixturesGiveTheirResultAndCallbacksOnlyOnSuccess)
{
    struct Case
    {
        const char* file;
        uint32_t result;
    };
    const Case cases[] = {
        {"minimal.pvxar", ParvexLinker_Success},
        {"malformed_xml.pvxar", ParvexLinker_Success}, // the linker does not read the XML
        {"truncated.pvxar", ParvexLinker_ErrorMalformed},
        {"wrong_magic.pvxar", ParvexLinker_ErrorMalformed},
        {"length_past_end.pvxar", ParvexLinker_ErrorMalformed},
        {"bad_assembly.pvxar", ParvexLinker_ErrorMalformed},
        {"missing_xml.pvxar", ParvexLinker_ErrorMissingPart},
        {"empty_xml.pvxar", ParvexLinker_ErrorMissingPart},
        {"missing_assembly.pvxar", ParvexLinker_ErrorMissingPart},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        OpenedArchive opened = openArchive(readFile(fixturePath(c.file)));
        EXPECT_EQ(opened.result, c.result);
        if (c.result == ParvexLinker_Success)
            EXPECT_EQ(opened.callbacks.size(), 2u);
        else
            EXPECT_TRUE(opened.callbacks.empty());
    }
}

// Every proper prefix, from 0 bytes up to one byte short, is tried. ASSERT stops at the first
// prefix that is accepted, and its size is named in the message.
TEST(ArchiveOpening, EveryTruncationOfAnArchiveIsRefused)
{
    std::vector<uint8_t> good = readFile(samplePath("bricks.pvxar"));
    for (size_t size = 0; size < good.size(); ++size)
    {
        OpenedArchive opened = openArchive(std::vector<uint8_t>(good.begin(), good.begin() + long(size)));
        ASSERT_NE(opened.result, uint32_t(ParvexLinker_Success)) << "prefix of " << size << " bytes";
        ASSERT_TRUE(opened.callbacks.empty());
    }
}

TEST(ArchiveOpening, TrailingBytesAreRefused)
{
    // One zero byte after a valid archive is refused: an archive must end exactly where its last
    // entry ends.
    std::vector<uint8_t> bytes = readFile(fixturePath("minimal.pvxar"));
    bytes.push_back(0);
    EXPECT_EQ(openArchive(bytes).result, uint32_t(ParvexLinker_ErrorMalformed));
}

// This context has no callbacks set, so pushing a valid archive succeeds without calling anything.
// userData starts non-null, so the expectation of null shows that a handle without user data
// clears it.
TEST(ArchiveOpening, UnsetCallbacksAreNotCalledAndNullArgumentsAreRefused)
{
    std::vector<uint8_t> bytes = readFile(fixturePath("minimal.pvxar"));
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    ASSERT_EQ(parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, 0), uint32_t(ParvexLinker_Success));
    ASSERT_EQ(parvexLinkerHandleInit(&handle, context), uint32_t(ParvexLinker_Success));
    EXPECT_EQ(parvexLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size()), uint32_t(ParvexLinker_Success));
    EXPECT_EQ(parvexLinkerHandlePushAssemblyMemory(handle, nullptr, 10), uint32_t(ParvexLinker_ErrorInvalidArgument));
    EXPECT_EQ(parvexLinkerHandlePushAssemblyMemory(nullptr, bytes.data(), bytes.size()),
              uint32_t(ParvexLinker_ErrorInvalidArgument));
    void* userData = &bytes;
    EXPECT_EQ(parvexLinkerHandleGetUserData(handle, &userData), uint32_t(ParvexLinker_Success));
    EXPECT_EQ(userData, nullptr);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);

    // refused starts non-null, so the expectation shows that a refused version clears the output
    // pointer. A null context likewise leaves the handle null, and release or set-callback on null
    // is refused.
    ParvexLinkerContext_* refused = reinterpret_cast<ParvexLinkerContext_*>(&bytes);
    EXPECT_EQ(parvexLinkerContextInit(&refused, 0x10002, 0), uint32_t(ParvexLinker_ErrorVersion));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(parvexLinkerHandleInit(&handle, nullptr), uint32_t(ParvexLinker_ErrorInvalidArgument));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(parvexLinkerContextSetCallback(nullptr, 2, nullptr), uint32_t(ParvexLinker_ErrorInvalidArgument));
    EXPECT_EQ(parvexLinkerHandleRelease(nullptr), uint32_t(ParvexLinker_ErrorInvalidArgument));
    EXPECT_EQ(parvexLinkerContextRelease(nullptr), uint32_t(ParvexLinker_ErrorInvalidArgument));
}

// Only the description callback is set here. The context is released before the push, yet the
// handle still delivers callback 2 through its user data, and the unset assembly callback is not
// called.
TEST(ArchiveOpening, AHandleOutlivesItsReleasedContext)
{
    std::vector<uint8_t> bytes = readFile(fixturePath("minimal.pvxar"));
    OpenedArchive opened;
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, 0);
    // The unary + turns the capture-less lambda into a plain function pointer, which is then cast
    // to the linker's callback type.
    parvexLinkerContextSetCallback(context, ParvexLinkerCallback_ArchiveXml,
                                   reinterpret_cast<ParvexLinkerCallbackFn>(+[](ParvexLinkerHandle_* h, uint32_t, const char*) {
                                       void* data = nullptr;
                                       parvexLinkerHandleGetUserData(h, &data);
                                       static_cast<OpenedArchive*>(data)->callbacks.push_back(2);
                                   }));
    parvexLinkerHandleInit(&handle, context);
    parvexLinkerHandleSetUserData(handle, &opened);
    parvexLinkerContextRelease(context);
    EXPECT_EQ(parvexLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size()), uint32_t(ParvexLinker_Success));
    EXPECT_EQ(opened.callbacks, std::vector<int>{2});
    parvexLinkerHandleRelease(handle);
}

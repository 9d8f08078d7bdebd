/*
 * Tests that open archive bytes from sample and fixture files as a PackageDesc, and check the
 * graphs, outputs, inputs, presets, assembly and XML it describes. A bad archive or unreadable XML
 * leaves a package without graphs. The fixture derives from CountingTest, so TearDown checks that
 * every block the package allocated was returned. Other tests show that the package copies what it
 * needs from the caller's buffer. Building a package from another one with new output options
 * shares the assembly and rebuilds the graphs.
 */
#include "countingtest.h"
#include "graphinputs.h"
#include "samplefiles.h"

#include <parvex/framework/package.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::inputIdentifiers;
using ParvoraTest::inputNamed;

using ParvoraTest::fixture;
using ParvoraTest::sample;

class PackageOpening : public ParvoraTest::CountingTest
{
protected:
    void TearDown() override { expectBlocksReturned("package"); }
};

TEST_F(PackageOpening, BricksArchiveDescribesItsGraph)
{
    const std::vector<char> bytes = sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_TRUE(package.isValid());
    EXPECT_EQ(package.mAsmUid, 4100u);
    ASSERT_EQ(package.getGraphs().size(), 1u);
    ASSERT_NE(package.getAssemblyData(), nullptr);
    EXPECT_FALSE(package.getAssemblyData()->empty());
    EXPECT_NE(package.getXmlString().find("pvxdescription"), string::npos);

    const GraphDesc& graph = package.getGraphs()[0];
    EXPECT_EQ(graph.mLabel, std::string("Bricks"));
    EXPECT_EQ(graph.mPkgUrl, std::string("pkg://samples/bricks"));
    // Each graph points back to the core of the package that owns it.
    EXPECT_EQ(graph.mParent, package.mCore.get());

    struct OutputExpectation
    {
        const char* identifier;
        std::uint32_t uid;
        int format;
        ChannelUse use;
    };
    // Formats and channel uses are the raw numbers of the sample's description, compared as they
    // stand.
    const OutputExpectation outputs[] = {{"basecolor", 1001, 0, 1},
                                         {"normal", 1002, 8, 7},
                                         {"roughness", 1003, 12, 15},
                                         {"height", 1004, 28, 9},
                                         {"metallic", 1005, 12, 27}};
    ASSERT_EQ(graph.mOutputs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(outputs[i].identifier);
        EXPECT_EQ(graph.mOutputs[i].mIdentifier, std::string(outputs[i].identifier));
        EXPECT_EQ(graph.mOutputs[i].mUid, outputs[i].uid);
        EXPECT_EQ(graph.mOutputs[i].mFormat, outputs[i].format);
        EXPECT_EQ(graph.mOutputs[i].mChannelUse, outputs[i].use);
        // With default options, no output format is overridden.
        EXPECT_FALSE(graph.mOutputs[i].mFormatOverridden);
    }

    // The global "$normalformat" comes first, then the graph's inputs in document order.
    EXPECT_EQ(inputIdentifiers(graph),
              (std::vector<std::string>{"$normalformat", "$outputsize", "$randomseed", "brick_color", "tiling",
                                        "mortar_width", "mortar_color", "bump_strength", "roughness",
                                        "roughness_detail", "metallic"}));
    EXPECT_EQ(inputNamed(graph, "brick_color").mGuiGroup, std::string("Bricks"));
    EXPECT_EQ(inputNamed(graph, "mortar_color").mGuiGroup, std::string("Mortar"));
    EXPECT_EQ(inputNamed(graph, "$outputsize").mGuiGroup, std::string(""));
    EXPECT_EQ(inputNamed(graph, "mortar_color").mGuiVisibleIf, std::string("input.mortar_width > 0"));
    EXPECT_EQ(inputNamed(graph, "metallic").mGuiWidget, GuiWidget_Togglebutton);
    // The cast gives access to the typed default and maximum of $outputsize: 8,8 and 12,12.
    const auto& size = static_cast<const InputDescNumerical<Math::Vector2<int>>&>(inputNamed(graph, "$outputsize"));
    EXPECT_EQ(size.mDefaultValue, Math::Vector2<int>(8, 8));
    EXPECT_EQ(size.mMaxValue, Math::Vector2<int>(12, 12));
    ASSERT_EQ(size.mGuiLabels.size(), 2u);
    EXPECT_EQ(size.mGuiLabels[1], std::string("Height"));
    const auto& detail = static_cast<const InputDescNumerical<int>&>(inputNamed(graph, "roughness_detail"));
    EXPECT_EQ(detail.mGuiComboBoxItems.size(), 3u);

    // The normal output is altered by the global input and the three graph inputs that name it.
    EXPECT_EQ(std::vector<std::uint32_t>(graph.mOutputs[1].mAlteringInputUids.begin(),
                                         graph.mOutputs[1].mAlteringInputUids.end()),
              (std::vector<std::uint32_t>{9, 10, 22, 23, 27}));
    EXPECT_EQ(graph.mPresets.size(), 2u);
    EXPECT_EQ(graph.mPresets[1].mLabel, std::string("Stone Tiles"));
}

TEST_F(PackageOpening, ShowcaseArchiveGivesTwoGraphsAndTheGlobalTimeOnlyWhereItActs)
{
    const std::vector<char> bytes = sample("showcase");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_EQ(package.getGraphs().size(), 2u);
    EXPECT_EQ(package.mAsmUid, 4200u);
    const GraphDesc& noiseLab = package.getGraphs()[0];
    const GraphDesc& signals = package.getGraphs()[1];
    EXPECT_EQ(noiseLab.mLabel, std::string("Noise Lab"));
    EXPECT_EQ(signals.mLabel, std::string("Signals"));

    EXPECT_EQ(noiseLab.mInputs.size(), 11u);
    // findInput returns mInputs.size() when no input has the uid, so uid 90 is absent from Noise
    // Lab, while Signals lists $time first.
    EXPECT_EQ(noiseLab.findInput(90), noiseLab.mInputs.size());
    ASSERT_EQ(signals.mInputs.size(), 6u);
    EXPECT_EQ(signals.mInputs[0]->mIdentifier, std::string("$time"));
    EXPECT_EQ(inputNamed(signals, "direction").mGuiWidget, GuiWidget_Angle);

    const auto& stencil = static_cast<const InputDescImage&>(inputNamed(noiseLab, "stencil"));
    EXPECT_TRUE(stencil.isImage());
    EXPECT_TRUE(stencil.mIsColor);
    EXPECT_FALSE(stencil.mIsFloat);
    EXPECT_EQ(stencil.mChannelUse, 0);
    EXPECT_EQ(static_cast<const InputDescString&>(inputNamed(noiseLab, "label")).mDefaultValue, std::string("Parvex"));
    EXPECT_EQ(inputNamed(noiseLab, "levels").mType, 10);
    EXPECT_EQ(noiseLab.mOutputs[0].mChannelUse, ChannelUse_Unknown);
    EXPECT_EQ(noiseLab.mPresets.size(), 1u);
    EXPECT_TRUE(signals.mPresets.empty());
}

TEST_F(PackageOpening, MalformedArchivesGiveAPackageWithoutGraphs)
{
    struct Case
    {
        const char* fixture;
        bool keepsAssembly;
    };
    // Only an archive that opens keeps its assembly and XML; its unreadable XML still gives no graphs.
    const Case cases[] = {{"truncated", false},      {"wrong_magic", false}, {"length_past_end", false},
                          {"bad_assembly", false},   {"missing_xml", false}, {"empty_xml", false},
                          {"missing_assembly", false}, {"malformed_xml", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::vector<char> bytes = fixture(c.fixture);
        PackageDesc package(bytes.data(), bytes.size());
        EXPECT_FALSE(package.isValid());
        EXPECT_TRUE(package.getGraphs().empty());
        EXPECT_EQ(package.getAssemblyData() != nullptr, c.keepsAssembly);
        EXPECT_EQ(!package.getXmlString().empty(), c.keepsAssembly);
    }

    const std::vector<char> minimal = fixture("minimal");
    EXPECT_TRUE(PackageDesc(minimal.data(), minimal.size()).isValid());

    // sizeof counts the trailing NUL, so all 15 bytes are offered as the archive.
    const char garbage[] = "not an archive";
    EXPECT_FALSE(PackageDesc(garbage, sizeof garbage).isValid());
    // A null buffer of size zero gives an invalid package, not a crash.
    EXPECT_FALSE(PackageDesc(static_cast<const void*>(nullptr), 0).isValid());
}

TEST_F(PackageOpening, ThePackageKeepsNothingOfTheCallersBuffer)
{
    std::vector<char> bytes = sample("bricks");
    // The reference is built from the same bytes before they are wiped, so it gives the values the
    // second package must still match afterwards.
    PackageDesc reference(bytes.data(), bytes.size());
    PackageDesc package(bytes.data(), bytes.size());
    // The buffer is zeroed and its storage freed, so any data the package had kept pointing into
    // it would no longer match the reference.
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
    bytes.shrink_to_fit();
    ASSERT_NE(package.getAssemblyData(), nullptr);
    EXPECT_EQ(*package.getAssemblyData(), *reference.getAssemblyData());
    EXPECT_EQ(package.getXmlString(), reference.getXmlString());
    EXPECT_EQ(package.getGraphs()[0].mLabel, std::string("Bricks"));
}

TEST_F(PackageOpening, ReadingAgainWithOtherOptionsSharesTheAssembly)
{
    const std::vector<char> bytes = sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    OutputOptions onlyClass10;
    // Only bit 10 is set in the allowed-format mask; every output is then read with format 76 and
    // one mipmap level, marked as overridden.
    onlyClass10.mAllowedFormats = 1u << 10;
    onlyClass10.mMipmapMode = 2;
    PackageDesc again(package, onlyClass10);

    // The same pointer shows that the assembly is shared, while the XML is equal text held in
    // separate storage.
    EXPECT_EQ(again.getAssemblyData(), package.getAssemblyData());
    EXPECT_EQ(again.getXmlString(), package.getXmlString());
    EXPECT_NE(again.getXmlString().data(), package.getXmlString().data());
    ASSERT_EQ(again.getGraphs().size(), 1u);
    // The rebuilt graph points to the new package's core, not the first one's.
    EXPECT_EQ(again.getGraphs()[0].mParent, again.mCore.get());
    for (const OutputDesc& output : again.getGraphs()[0].mOutputs)
    {
        EXPECT_EQ(output.mFormat, 76);
        EXPECT_EQ(output.mMipmaps, 1u);
        EXPECT_TRUE(output.mFormatOverridden);
    }
    // The first package is left as it was.
    EXPECT_EQ(package.getGraphs()[0].mOutputs[0].mFormat, 0);
    EXPECT_FALSE(package.getGraphs()[0].mOutputs[0].mFormatOverridden);
}

} // namespace

/*
 * Checks the description types without XML: GraphDesc lookups by uid, copying and assigning graphs
 * that own polymorphic input descriptions, cloning each input kind with its defaults, the channel
 * and widget name tables, and PackageDesc's validity and assembly bytes. makeGraph builds one
 * fully populated graph with its indexes committed. The copy tests change copies and then compare
 * the source against makeGraph's values and expectGraphPreset. Tests on FrameworkDescriptions run
 * on counting callbacks and must end with no leaked or misaligned block and no free of a block the
 * callbacks did not hand out.
 */
#include "countingtest.h"

#include <parvex/framework/package.h>

#include "guiwidgetnames.h"
#include "linkdata.h"
#include "newobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <type_traits>

namespace
{

using namespace Parvora;
using Math::Vector2;
using Math::Vector3;
using Math::Vector4;

// Every description test runs on counting callbacks and ends with every block freed.
class FrameworkDescriptions : public ParvoraTest::CountingTest
{
protected:
    void TearDown() override
    {
        expectBlocksReturned("description");
        // foreignFrees counts frees of blocks the counting callbacks did not hand out; description
        // code must have none.
        EXPECT_EQ(mCallbacks.foreignFrees(), 0u);
    }
};

// Builds a T from the forwarded arguments with Details::newObject and gives ownership to an
// InputDescPtr, then sets the uid and identifier that the lookups and checks use.
template <class T, class... Args>
InputDescPtr makeInput(std::uint32_t uid, const char* identifier, Args&&... args)
{
    InputDescPtr input(Details::newObject<T>(std::forward<Args>(args)...));
    input->mUid = uid;
    input->mIdentifier = identifier;
    return input;
}

OutputDesc makeOutput(std::uint32_t uid, const char* identifier)
{
    OutputDesc output;
    output.mUid = uid;
    output.mIdentifier = identifier;
    return output;
}

// A graph with three outputs and one input of each kind, indexes committed.
GraphDesc makeGraph(PackageDesc* parent)
{
    // The outputs go in with uids 30, 10 and 20, out of order, so a lookup must return the
    // insertion position, not a sorted rank.
    GraphDesc graph;
    graph.setParent(parent->mCore);
    graph.mLabel = "Bricks";
    graph.mOutputs.push_back(makeOutput(30, "basecolor"));
    graph.mOutputs.push_back(makeOutput(10, "normal"));
    graph.mOutputs.push_back(makeOutput(20, "roughness"));
    // Lookups see only committed entries, so the commit comes after all the pushes; commitInputs
    // below follows the same order.
    graph.commitOutputs();

    auto numeric = makeInput<InputDescNumerical<Vector3<float>>>(7, "tint");
    auto& tint = static_cast<InputDescNumerical<Vector3<float>>&>(*numeric);
    tint.mDefaultValue = Vector3<float>(0.5f, 0.25f, 1.0f);
    tint.mGuiLabels.assign({"R", "G", "B"});
    tint.mGuiComboBoxItems.emplace_back(Vector3<float>(1.0f, 0.0f, 0.0f), "red");
    // The tint input alters outputs 10 and 30 and carries GUI labels and a combobox item, so the
    // copy tests can check that these lists are copied deeply.
    tint.mAlteredOutputUids.assign({10, 30});
    graph.mInputs.push_back(std::move(numeric));

    auto image = makeInput<InputDescImage>(3, "mask");
    static_cast<InputDescImage&>(*image).mIsFloat = true;
    static_cast<InputDescImage&>(*image).mChannelUse = 6;
    graph.mInputs.push_back(std::move(image));

    auto text = makeInput<InputDescString>(5, "label");
    // An 80-character default, so that copying, self-assignment and freeing a string default show
    // in the live-block count.
    static_cast<InputDescString&>(*text).mDefaultValue = Parvora::string(80, 's');
    graph.mInputs.push_back(std::move(text));
    graph.commitInputs();

    // The preset is added after commitInputs because presets are not part of any index.
    graph.mPresets.emplace_back();
    graph.mPresets.back().mLabel = "Mossy";
    graph.mPresets.back().mInputValues.emplace_back();
    graph.mPresets.back().mInputValues.back().mUid = 7;
    graph.mPresets.back().mInputValues.back().mValue = "0.5,0.5,0.5";
    return graph;
}

// Expects the graph to hold the one preset that makeGraph adds.
void expectGraphPreset(const GraphDesc& graph)
{
    ASSERT_EQ(graph.mPresets.size(), 1u);
    EXPECT_EQ(graph.mPresets[0].mLabel, std::string("Mossy"));
    ASSERT_EQ(graph.mPresets[0].mInputValues.size(), 1u);
    EXPECT_EQ(graph.mPresets[0].mInputValues[0].mUid, 7u);
    EXPECT_EQ(graph.mPresets[0].mInputValues[0].mValue, std::string("0.5,0.5,0.5"));
}

TEST_F(FrameworkDescriptions, LookupsByUidWithDuplicatesMissesAndRecommits)
{
    GraphDesc graph;
    // Uid 3 appears twice and 0xFFFFFFFF is the largest value; both go into outputs and inputs
    // alike.
    const std::uint32_t uids[] = {5, 3, 9, 3, 0xFFFFFFFFu};
    for (std::uint32_t uid : uids)
        graph.mOutputs.push_back(makeOutput(uid, "o"));
    for (std::uint32_t uid : uids)
        graph.mInputs.push_back(makeInput<InputDescNumerical<int>>(uid, "i"));

    // Before any commit the index is empty and a lookup returns 0, its size; 0 is also uid 5's
    // position, so only the input check tells the two apart.
    EXPECT_EQ(graph.findOutput(5), 0u) << "nothing committed yet";
    EXPECT_EQ(graph.findInput(9), 0u) << "nothing committed yet";

    // Committing three times must rebuild the index each time rather than add to it, which the
    // size of 5 checks.
    for (int commit = 0; commit < 3; ++commit)
    {
        SCOPED_TRACE(commit);
        graph.commitOutputs();
        graph.commitInputs();
        ASSERT_EQ(graph.mOutputsByUid.size(), 5u);
        ASSERT_EQ(graph.mInputsByUid.size(), 5u);

        struct Case
        {
            std::uint32_t uid;
            std::size_t position;
        };
        // A repeated uid finds its first position, 1 for uid 3. A miss returns 5, the number of
        // entries.
        const Case cases[] = {
            {5, 0}, {3, 1}, {9, 2}, {0xFFFFFFFFu, 4}, {4, 5}, {0, 5}, {10, 5}, {0x80000000u, 5},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.uid);
            EXPECT_EQ(graph.findOutput(c.uid), c.position);
            EXPECT_EQ(graph.findInput(c.uid), c.position);
        }
    }
}

TEST_F(FrameworkDescriptions, CopiedGraphOwnsIndependentInputsAndOutlivesNothing)
{
    PackageDesc package;
    GraphDesc source = makeGraph(&package);
    {
        // The copy must clone every input into a new object but share the parent and keep working
        // indexes, which findOutput(20) at 2 and findInput(5) at 2 show.
        GraphDesc copy(source);
        ASSERT_EQ(copy.mInputs.size(), source.mInputs.size());
        EXPECT_EQ(copy.mParent, package.mCore.get());
        EXPECT_EQ(copy.mLabel, std::string("Bricks"));
        for (std::size_t i = 0; i < copy.mInputs.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NE(copy.mInputs[i].get(), source.mInputs[i].get());
            EXPECT_EQ(copy.mInputs[i]->mIdentifier, source.mInputs[i]->mIdentifier);
            EXPECT_EQ(copy.mInputs[i]->mType, source.mInputs[i]->mType);
        }
        EXPECT_EQ(copy.findOutput(20), 2u);
        EXPECT_EQ(copy.findInput(5), 2u);
        expectGraphPreset(copy);
        // The copy's preset, tint default, combobox items and output identifier are changed before
        // the copy is destroyed, to prove the source shares none of them.
        copy.mPresets[0].mLabel = "changed";

        auto& copiedTint = static_cast<InputDescNumerical<Vector3<float>>&>(*copy.mInputs[0]);
        EXPECT_EQ(copiedTint.mDefaultValue, Vector3<float>(0.5f, 0.25f, 1.0f));
        EXPECT_EQ(copiedTint.mGuiLabels.size(), 3u);
        ASSERT_EQ(copiedTint.mGuiComboBoxItems.size(), 1u);
        EXPECT_EQ(copiedTint.mGuiComboBoxItems[0].second, std::string("red"));
        copiedTint.mDefaultValue = Vector3<float>(9.0f, 9.0f, 9.0f);
        copiedTint.mGuiComboBoxItems.clear();
        copy.mOutputs[0].mIdentifier = "changed";
    }
    // The copy is gone; the source still holds its own, unchanged descriptions.
    const auto& tint = static_cast<const InputDescNumerical<Vector3<float>>&>(*source.mInputs[0]);
    EXPECT_EQ(tint.mDefaultValue, Vector3<float>(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(tint.mGuiComboBoxItems.size(), 1u);
    EXPECT_EQ(source.mOutputs[0].mIdentifier, std::string("basecolor"));
    expectGraphPreset(source);
    const auto& image = static_cast<const InputDescImage&>(*source.mInputs[1]);
    // mIsColor was never set in makeGraph, so it keeps the image's default of true through the
    // copy.
    EXPECT_TRUE(image.mIsColor);
    EXPECT_TRUE(image.mIsFloat);
    EXPECT_EQ(image.mChannelUse, 6);
    EXPECT_EQ(static_cast<const InputDescString&>(*source.mInputs[2]).mDefaultValue, Parvora::string(80, 's'));
}

TEST_F(FrameworkDescriptions, AssignmentReplacesAndFreesTheOldInputs)
{
    PackageDesc package;
    GraphDesc target;
    // The old inputs, uids 99 and 98, must be freed by the assignment, or TearDown reports them
    // live.
    target.mInputs.push_back(makeInput<InputDescString>(99, "old"));
    target.mInputs.push_back(makeInput<InputDescNumerical<Vector4<int>>>(98, "older"));
    target.commitInputs();
    target.mPresets.resize(2);
    const GraphDesc source = makeGraph(&package);

    target = source;

    ASSERT_EQ(target.mInputs.size(), 3u);
    // 99 now misses and returns 3, the new input count, so the index was rebuilt from the source.
    EXPECT_EQ(target.findInput(99), 3u);
    EXPECT_EQ(target.findInput(7), 0u);
    // The assigned inputs are clones, not the source's objects.
    EXPECT_NE(target.mInputs[1].get(), source.mInputs[1].get());
    EXPECT_TRUE(target.mInputs[1]->isImage());
    EXPECT_EQ(target.mParent, package.mCore.get());
    expectGraphPreset(target);
}

TEST_F(FrameworkDescriptions, SelfAssignmentChangesNothing)
{
    PackageDesc package;
    GraphDesc graph = makeGraph(&package);
    const InputDescBase* inputs[] = {graph.mInputs[0].get(), graph.mInputs[1].get(), graph.mInputs[2].get()};
    // The live-block count before the self-assignment, compared at the end.
    const std::size_t liveBefore = mCallbacks.live();

    GraphDesc& alias = graph;
    // Assigning through a reference to itself must not free and re-clone: the input pointers and
    // the live-block count stay the same.
    graph = alias;

    ASSERT_EQ(graph.mInputs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(graph.mInputs[i].get(), inputs[i]);
    EXPECT_EQ(graph.mInputs[2]->mIdentifier, std::string("label"));
    EXPECT_EQ(static_cast<const InputDescString&>(*graph.mInputs[2]).mDefaultValue, Parvora::string(80, 's'));
    EXPECT_EQ(graph.findInput(3), 1u);
    EXPECT_EQ(graph.findOutput(30), 0u);
    expectGraphPreset(graph);
    EXPECT_EQ(mCallbacks.live(), liveBefore);
}

// Checks a numeric description's defaults: value and minimum 0, maximum 1 in every component.
template <class T>
void expectNumericDefaults(const InputDescBase& input)
{
    // Defaults are value and minimum of T{}, maximum 1, and getRawDefault points at mDefaultValue
    // itself.
    const auto& numeric = static_cast<const InputDescNumerical<T>&>(input);
    EXPECT_TRUE(numeric.mDefaultValue == T{});
    EXPECT_TRUE(numeric.mMinValue == T{});
    EXPECT_EQ(numeric.getRawDefault(), static_cast<const void*>(&numeric.mDefaultValue));
    // A scalar T is compared whole; a vector type is checked component by component, as many
    // components as getComponentsCount gives for its type.
    if constexpr (std::is_arithmetic_v<T>)
        EXPECT_EQ(numeric.mMaxValue, T(1));
    else
        for (std::size_t i = 0; i < getComponentsCount(numeric.mType); ++i)
            EXPECT_EQ(numeric.mMaxValue[i], 1);
    EXPECT_TRUE(numeric.mGuiLabels.empty());
    EXPECT_TRUE(numeric.mGuiComboBoxItems.empty());
}

TEST_F(FrameworkDescriptions, EveryInputKindClonesToItsOwnKindWithItsDefaults)
{
    struct Case
    {
        const char* name;
        std::function<InputDescPtr()> make;
        int type;
        std::size_t rawSize; // 0: no raw default
        void (*expectDefaults)(const InputDescBase&);
        bool numerical;
        bool image;
        bool string;
    };
    // The type codes are 0 to 3 for float to float4, 4 for int, 8 to 10 for int2 to int4, 5 for
    // image and 6 for string. The raw size is 4 bytes per component, 0 for image and string.
    const Case cases[] = {
        {"float", [] { return makeInput<InputDescNumerical<float>>(1, "a"); }, 0, 4, expectNumericDefaults<float>, true,
         false, false},
        {"float2", [] { return makeInput<InputDescNumerical<Vector2<float>>>(1, "a"); }, 1, 8,
         expectNumericDefaults<Vector2<float>>, true, false, false},
        {"float3", [] { return makeInput<InputDescNumerical<Vector3<float>>>(1, "a"); }, 2, 12,
         expectNumericDefaults<Vector3<float>>, true, false, false},
        {"float4", [] { return makeInput<InputDescNumerical<Vector4<float>>>(1, "a"); }, 3, 16,
         expectNumericDefaults<Vector4<float>>, true, false, false},
        {"int", [] { return makeInput<InputDescNumerical<int>>(1, "a"); }, 4, 4, expectNumericDefaults<int>, true,
         false, false},
        {"int2", [] { return makeInput<InputDescNumerical<Vector2<int>>>(1, "a"); }, 8, 8,
         expectNumericDefaults<Vector2<int>>, true, false, false},
        {"int3", [] { return makeInput<InputDescNumerical<Vector3<int>>>(1, "a"); }, 9, 12,
         expectNumericDefaults<Vector3<int>>, true, false, false},
        {"int4", [] { return makeInput<InputDescNumerical<Vector4<int>>>(1, "a"); }, 10, 16,
         expectNumericDefaults<Vector4<int>>, true, false, false},
        {"image", [] { return makeInput<InputDescImage>(1, "a"); }, 5, 0, nullptr, false, true, false},
        {"string", [] { return makeInput<InputDescString>(1, "a"); }, 6, 0, nullptr, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputDescPtr original = c.make();
        original->mLabel = "Label";
        original->mIsSystem = true;
        original->mGuiWidget = GuiWidget_Slider;
        original->mAlteredOutputUids.assign({4, 8});
        // Base fields set on the original (label, system flag, widget and altered uids) must come
        // through clone for every kind.
        InputDescPtr clone = original->clone();
        ASSERT_NE(clone.get(), original.get());

        for (const InputDescBase* input : {original.get(), clone.get()})
        {
            EXPECT_EQ(input->mType, c.type);
            EXPECT_EQ(input->isNumerical(), c.numerical);
            EXPECT_EQ(input->isImage(), c.image);
            EXPECT_EQ(input->isString(), c.string);
            // getComponentsCount times 4 gives the raw default size; image and string have no
            // components, so the product is 0.
            EXPECT_EQ(getComponentsCount(input->mType) * 4, c.rawSize);
        }
        EXPECT_EQ(clone->mLabel, std::string("Label"));
        EXPECT_TRUE(clone->mIsSystem);
        EXPECT_EQ(clone->mGuiWidget, GuiWidget_Slider);
        EXPECT_EQ(clone->mAlteredOutputUids, original->mAlteredOutputUids);

        if (c.rawSize == 0)
        {
            EXPECT_EQ(original->getRawDefault(), nullptr);
            EXPECT_EQ(clone->getRawDefault(), nullptr);
            continue;
        }
        ASSERT_NE(clone->getRawDefault(), nullptr);
        // The clone's raw default is its own storage, with the same bytes as the original's.
        EXPECT_NE(clone->getRawDefault(), original->getRawDefault());
        EXPECT_EQ(std::memcmp(clone->getRawDefault(), original->getRawDefault(), c.rawSize), 0);
        c.expectDefaults(*original);
        c.expectDefaults(*clone);
    }
}

TEST_F(FrameworkDescriptions, ImageDescriptionStartsAsColourWithUnknownChannelUse)
{
    InputDescImage image;
    EXPECT_TRUE(image.mIsColor);
    EXPECT_FALSE(image.mIsFloat);
    EXPECT_EQ(image.mChannelUse, ChannelUse_Unknown);
    // Index 29, ChannelUse_Unknown, names "UNKNOWN", and a default OutputDesc starts there too.
    EXPECT_EQ(std::string(getChannelNames()[image.mChannelUse]), "UNKNOWN");
    EXPECT_EQ(std::string(getChannelNames()[OutputDesc().mChannelUse]), "UNKNOWN");
}

TEST(FrameworkChannelNames, ThirtyDistinctNamesInTableOrder)
{
    const ChannelNameTable& names = getChannelNames();
    // getChannelNames returns gChannelNames itself, not a copy.
    EXPECT_EQ(&names, &gChannelNames);
    std::set<std::string> distinct(std::begin(names), std::end(names));
    // A set of the names has ChannelUse_Count entries only if no two names are equal.
    EXPECT_EQ(distinct.size(), ChannelUse_Count);
    struct Case
    {
        ChannelUse use;
        const char* name;
    };
    const Case cases[] = {
        {0, "diffuse"},          {1, "baseColor"},        {2, "opacity"},          {3, "emissive"},
        {4, "ambient"},          {5, "ambientOcclusion"}, {6, "mask"},             {7, "normal"},
        {8, "bump"},             {9, "height"},           {10, "displacement"},    {11, "specular"},
        {12, "specularLevel"},   {13, "specularColor"},   {14, "glossiness"},      {15, "roughness"},
        {16, "anisotropyLevel"}, {17, "anisotropyAngle"}, {18, "transmissive"},    {19, "reflection"},
        {20, "refraction"},      {21, "environment"},     {22, "IOR"},             {23, "scattering0"},
        {24, "scattering1"},     {25, "scattering2"},     {26, "scattering3"},     {27, "metallic"},
        {28, "any"},             {29, "UNKNOWN"},
    };
    // Fails to compile if the cases list loses or gains a channel use.
    static_assert(sizeof(cases) / sizeof(cases[0]) == ChannelUse_Count, "every channel use is listed");
    for (const Case& c : cases)
        EXPECT_STREQ(names[c.use], c.name);
}

TEST(FrameworkGuiWidgets, WidgetTextsMapToTheirCodes)
{
    struct Case
    {
        const char* text;
        GuiWidget widget;
    };
    const Case cases[] = {
        {nullptr, GuiWidget_None},        {"", GuiWidget_None},       {"slider", GuiWidget_Slider},
        {"angle", GuiWidget_Angle},       {"color", GuiWidget_Color}, {"togglebutton", GuiWidget_Togglebutton},
        {"combobox", GuiWidget_Combobox}, {"image", GuiWidget_Image}, {"Slider", GuiWidget_None},
        {"combobox ", GuiWidget_None},    {"colour", GuiWidget_None}, {"button", GuiWidget_None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        EXPECT_EQ(Details::guiWidgetFromText(c.text), c.widget);
    }
}

TEST_F(FrameworkDescriptions, PackageValidityAndAssemblyBytes)
{
    // PackageDesc cannot be copy-constructed.
    static_assert(!std::is_copy_constructible_v<PackageDesc>, "a package is one archive read once");
    PackageDesc package;
    // A default package has no graphs and no link data, so it is invalid and has no assembly.
    EXPECT_FALSE(package.isValid());
    EXPECT_EQ(package.getAssemblyData(), nullptr);
    EXPECT_EQ(package.mInstancesCount, 0u);

    // Long enough to live on the heap, with zero bytes inside and at the end.
    char bytes[64];
    for (std::size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<char>(i % 3 == 0 ? 0 : 0x80 + i);
    Parvora::string assembly(bytes, sizeof(bytes));
    const char* storage = assembly.data();
    package.mLinkData =
        Parvora::shared_ptr<Details::LinkData>(Details::newObject<Details::LinkDataAssembly>(std::move(assembly)));
    const Parvora::string* held = package.getAssemblyData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->size(), sizeof(bytes));
    EXPECT_EQ(std::memcmp(held->data(), bytes, sizeof(bytes)), 0);
    // The stored string keeps the moved-from buffer, so the assembly is moved in, not copied.
    EXPECT_EQ(held->data(), storage) << "the bytes are taken over, not copied";

    Parvora::shared_ptr<Details::LinkData> graphStateShare = package.mLinkData;
    package.mGraphs.push_back(makeGraph(&package));
    package.mGraphs.push_back(makeGraph(&package));
    // With link data and two graphs the package is valid.
    EXPECT_TRUE(package.isValid());
    EXPECT_EQ(package.getGraphs()[1].mParent, package.mCore.get());
    // The graph copied into mGraphs keeps a working index: uid 7 is found at 0.
    EXPECT_EQ(package.getGraphs()[1].findInput(7), 0u);
    // Only the package and graphStateShare hold the link data; pushing the graphs added no
    // reference.
    EXPECT_EQ(graphStateShare.use_count(), 2);
}

} // namespace

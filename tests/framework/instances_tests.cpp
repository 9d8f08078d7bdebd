/*
 * Tests how graph instances are made from a package's graph descriptions and how their input and
 * output instances behave. It covers uids, ownership by shared pointers, the input kind each
 * description type gives, which outputs a value change marks dirty, text parsing, modification
 * tracking, lookup by uid, visibility, lifetime after the package is gone, and state sets told of
 * destruction. The fixture parses one two-graph XML package and instantiates graph 0 on first use.
 * Table tests reset that instance and settle its outputs before each case so every case starts
 * from defaults and clean flags.
 */
#include "countingcallbacks.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/package.h>
#include <parvex/framework/renderer.h>

#include "newobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

using namespace Parvora;
using Math::Vector2;
using Math::Vector3;
using Math::Vector4;
using ParvoraTest::CountingCallbacks;
using ParvoraTest::ScopedCallbacks;

// Outputs 1, 2 and 3; one input of each kind, each altering some outputs.
const char* const kGraphXml =
    "<pvxdescription asmuid=\"1\"><graphs>"
    "<graph label=\"Inputs\"><outputs><output uid=\"1\"/><output uid=\"2\"/><output uid=\"3\"/></outputs><inputs>"
    "<input identifier=\"f\" uid=\"10\" type=\"0\" default=\"0.5\" alteroutputs=\"1,3\"/>"
    "<input identifier=\"f2\" uid=\"11\" type=\"1\" default=\"0,0\" alteroutputs=\"2\"/>"
    "<input identifier=\"f3\" uid=\"12\" type=\"2\" default=\"1,2,3\" alteroutputs=\"1\"/>"
    "<input identifier=\"f4\" uid=\"13\" type=\"3\" default=\"0,0,0,1\" alteroutputs=\"3\"/>"
    "<input identifier=\"i\" uid=\"14\" type=\"4\" default=\"2\" alteroutputs=\"2\"/>"
    "<input identifier=\"i2\" uid=\"15\" type=\"8\" default=\"8,8\" alteroutputs=\"1,2,3\"/>"
    "<input identifier=\"i3\" uid=\"16\" type=\"9\" default=\"1,2,3\" alteroutputs=\"1\"/>"
    "<input identifier=\"i4\" uid=\"17\" type=\"10\" default=\"1,2,3,4\" alteroutputs=\"2\"/>"
    "<input identifier=\"img\" uid=\"18\" type=\"5\" alteroutputs=\"3\"/>"
    "<input identifier=\"s\" uid=\"19\" type=\"6\" default=\"abc\" alteroutputs=\"1,2\"/>"
    "<input identifier=\"quiet\" uid=\"20\" type=\"0\"/>"
    "<input identifier=\"shown\" uid=\"21\" type=\"0\"><inputgui visibleif=\"input.i &gt; 2\"/></input>"
    "</inputs></graph>"
    "<graph label=\"Second\"><outputs><output uid=\"9\"/></outputs></graph>"
    "</graphs></pvxdescription>";

// Counting callbacks are installed for the whole fixture, so the package and every instance
// allocate through them.
class Instances : public ::testing::Test
{
public:
    // An ASSERT in SetUp stops the test before its body when the XML does not parse.
    void SetUp() override { ASSERT_TRUE(mPackage.parseXml(kGraphXml)); }

    void TearDown() override
    {
        // The fixture's own instance is dropped first so the package count can fall to zero. Any
        // other instance a test made must already be gone by now.
        mGraph.reset();
        EXPECT_EQ(mPackage.mInstancesCount, 0u);
    }

    GraphInstance& graph()
    {
        // Made lazily, so after mGraph.reset() the next call builds a fresh instance with default
        // values.
        if (!mGraph)
            mGraph = make(0);
        return *mGraph;
    }

    // A new instance of graph index of the package.
    shared_ptr<GraphInstance> make(std::size_t index) { return GraphInstance::create(mPackage.shareGraph(index)); }

    // A new instance of a description outside the package (the instance holds a copy).
    static shared_ptr<GraphInstance> makeOf(const GraphDesc& desc)
    {
        // The copy keeps its parent pointer into the package, so an instance of it still counts in
        // the package.
        return GraphInstance::create(shared_ptr<const GraphDesc>(Details::newObject<GraphDesc>(desc)));
    }

    InputInstanceBase& input(const char* identifier)
    {
        // A linear search by identifier that throws on an unknown name, so a mistyped identifier
        // fails the test instead of returning a null reference.
        for (const InputInstancePtr& each : graph().getInputs())
            if (each->mDesc.mIdentifier == std::string(identifier))
                return *each;
        throw std::runtime_error(std::string("no input ") + identifier);
    }

    template <class T>
    InputInstanceNumerical<T>& numeric(const char* identifier)
    {
        // A reference dynamic_cast throws std::bad_cast when the input is of another kind, which
        // fails the test loudly.
        return dynamic_cast<InputInstanceNumerical<T>&>(input(identifier));
    }

    // Clears every output's dirty flag.
    void settle()
    {
        // Only queueRender's effect on mDirty is relied on here.
        for (const OutputInstancePtr& output : graph().getOutputs())
            output->queueRender();
    }

    std::set<std::uint32_t> dirtyOutputs()
    {
        // A set makes the result independent of output order and directly comparable with the case
        // tables.
        std::set<std::uint32_t> dirty;
        for (const OutputInstancePtr& output : graph().getOutputs())
            if (output->mDirty)
                dirty.insert(output->mDesc.mUid);
        return dirty;
    }

    CountingCallbacks mCallbacks;
    ScopedCallbacks mInstall{mCallbacks};
    PackageDesc mPackage;
    shared_ptr<GraphInstance> mGraph;
};


TEST_F(Instances, GraphInstanceUidsCountUpWithBit31Set)
{
    // The counter goes up by one per instance and bit 31 is set on the result. With a counter of
    // 5, the two instances get 0x80000006 and 0x80000007.
    const std::uint32_t before = Details::gInstanceUid;
    const shared_ptr<GraphInstance> first = make(1);
    const shared_ptr<GraphInstance> second = make(0);
    EXPECT_EQ(first->mInstanceUid, (before + 1) | 0x80000000u);
    EXPECT_EQ(second->mInstanceUid, (before + 2) | 0x80000000u);
    EXPECT_EQ(mPackage.mInstancesCount, 2u);
}

TEST_F(Instances, InstantiateAppendsOneInstancePerGraphAndCountsThem)
{
    const std::size_t liveBefore = mCallbacks.live();
    vector<shared_ptr<GraphInstance>> instances;
    // This instance sits at index 0, so instantiate's instances of graphs 0 and 1 land at indexes
    // 1 and 2 behind it.
    instances.push_back(make(1));
    instantiate(instances, mPackage);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[1]->mDesc, &mPackage.mGraphs[0]);
    EXPECT_EQ(instances[2]->mDesc, &mPackage.mGraphs[1]);
    EXPECT_EQ(mPackage.mInstancesCount, 3u);

    // Outputs and inputs follow the description's order and point at their descriptions.
    const GraphInstance& graph = *instances[1];
    ASSERT_EQ(graph.getOutputs().size(), 3u);
    ASSERT_EQ(graph.getInputs().size(), mPackage.mGraphs[0].mInputs.size());
    for (std::size_t i = 0; i < graph.getInputs().size(); ++i)
    {
        EXPECT_EQ(&graph.getInputs()[i]->mDesc, mPackage.mGraphs[0].mInputs[i].get());
        EXPECT_EQ(&graph.getInputs()[i]->mParentGraph, &graph);
    }
    for (std::size_t i = 0; i < 3; ++i)
    {
        const OutputInstance& output = *graph.getOutputs()[i];
        EXPECT_EQ(&output.mDesc, &mPackage.mGraphs[0].mOutputs[i]);
        EXPECT_TRUE(output.mEnabled);
        EXPECT_TRUE(output.mDirty);
        EXPECT_EQ(output.mUserData, 0u);
    }
    // shrink_to_fit releases the vector's own storage too, so the live count can return to its
    // value from before.
    instances.clear();
    instances.shrink_to_fit();
    EXPECT_EQ(mPackage.mInstancesCount, 0u);
    EXPECT_EQ(mCallbacks.live(), liveBefore) << "instances freed with framework memory";
}

// Only the factories make an instance, owned by shared pointers from the start (a renderer locks it
// before it calls back on it), and each holds a share of its description.
TEST_F(Instances, OnlyTheFactoriesMakeInstancesAllOwnedBySharedPointers)
{
    // Neither constructor is public, so an instance can only come from create.
    static_assert(!std::is_constructible_v<GraphInstance, const GraphDesc&>, "made on the stack");
    static_assert(!std::is_constructible_v<GraphInstance, shared_ptr<const GraphDesc>>, "made on the stack");
    vector<shared_ptr<GraphInstance>> made;
    instantiate(made, mPackage);
    made.push_back(make(1));
    // An instance can be made from another instance's shared description.
    made.push_back(GraphInstance::create(made[0]->shareDesc()));
    made.push_back(makeOf(mPackage.mGraphs[0]));
    for (const shared_ptr<GraphInstance>& instance : made)
    {
        // A non-expired weak_from_this shows the shared pointer owned the instance from
        // construction.
        EXPECT_FALSE(instance->weak_from_this().expired());
        EXPECT_EQ(instance->shareDesc().get(), instance->mDesc);
    }
    EXPECT_EQ(made[2]->mDesc, &mPackage.mGraphs[1]);
    EXPECT_EQ(made[3]->mDesc, &mPackage.mGraphs[0]) << "another instance of the same description";
    // Two from instantiate, plus make(1), plus the shareDesc instance, plus the copy: 5 in all.
    EXPECT_EQ(mPackage.mInstancesCount, 5u) << "a copy of the package's graph counts in the package";
    EXPECT_FALSE(mPackage.shareGraph(2)) << "no third graph";
    // A null description throws, and the count stays at 5.
    EXPECT_THROW(GraphInstance::create(nullptr), std::invalid_argument);
    EXPECT_EQ(mPackage.mInstancesCount, 5u);
}

TEST_F(Instances, EachDescriptionKindMakesItsInstanceKind)
{
    struct Case
    {
        const char* identifier;
        std::function<bool(InputInstanceBase&)> isKind;
        std::size_t rawSize;
    };
    // The null pointer only carries the type. Each call returns a predicate testing for
    // InputInstanceNumerical of that type.
    auto numericOf = [](auto* tag)
    {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](InputInstanceBase& input) { return dynamic_cast<InputInstanceNumerical<T>*>(&input) != nullptr; };
    };
    // Raw sizes are 4 bytes per component, so float3 is 12 and int4 is 16. The image and string
    // rows are not numerical, so their 0 is never read.
    const Case cases[] = {
        {"f", numericOf(static_cast<float*>(nullptr)), 4},
        {"f2", numericOf(static_cast<Vector2<float>*>(nullptr)), 8},
        {"f3", numericOf(static_cast<Vector3<float>*>(nullptr)), 12},
        {"f4", numericOf(static_cast<Vector4<float>*>(nullptr)), 16},
        {"i", numericOf(static_cast<int*>(nullptr)), 4},
        {"i2", numericOf(static_cast<Vector2<int>*>(nullptr)), 8},
        {"i3", numericOf(static_cast<Vector3<int>*>(nullptr)), 12},
        {"i4", numericOf(static_cast<Vector4<int>*>(nullptr)), 16},
        {"img", [](InputInstanceBase& in) { return dynamic_cast<InputInstanceImage*>(&in) != nullptr; }, 0},
        {"s", [](InputInstanceBase& in) { return dynamic_cast<InputInstanceString*>(&in) != nullptr; }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        InputInstanceBase& in = input(c.identifier);
        EXPECT_TRUE(c.isKind(in));
        EXPECT_FALSE(in.isNonDefault());
        if (auto* numerical = dynamic_cast<InputInstanceNumericalBase*>(&in))
        {
            EXPECT_EQ(numerical->getRawSize(), c.rawSize);
            // The raw value starts as the description's default.
            EXPECT_EQ(std::memcmp(numerical->getRawData(), in.mDesc.getRawDefault(), c.rawSize), 0);
            EXPECT_EQ(numerical->getRawValue().size(), c.rawSize);
        }
    }
}

TEST_F(Instances, ChangingAValueMarksExactlyTheOutputsItAlters)
{
    // 2x2 at format 0 with no pixels gives a zero-filled image.
    auto image = [] {
        ParvexTexture_ texture{};
        texture.width = 2;
        texture.height = 2;
        return InputImage::create(texture, 0);
    };
    struct Case
    {
        const char* name;
        std::function<void(Instances&)> change;
        std::set<std::uint32_t> dirty;
    };
    // Expected sets follow the alteroutputs lists in the XML. The int2 input alters all three
    // outputs, and "quiet" alters none. Setting a value equal to the current one, refused text
    // (one component for a float2), or resetting an input already at its default marks nothing.
    const Case cases[] = {
        {"float to a new value", [](Instances& t) { t.numeric<float>("f").setValue(0.75f); }, {1, 3}},
        {"float to its current value", [](Instances& t) { t.numeric<float>("f").setValue(0.5f); }, {}},
        {"float2 by text", [](Instances& t) { t.numeric<Vector2<float>>("f2").setValue(string("1,2")); }, {2}},
        {"float2 by refused text", [](Instances& t) { t.numeric<Vector2<float>>("f2").setValue(string("1")); }, {}},
        {"float3 by equal text", [](Instances& t) { t.numeric<Vector3<float>>("f3").setValue(string("1,2,3")); }, {}},
        {"float4", [](Instances& t) { t.numeric<Vector4<float>>("f4").setValue(Vector4<float>(0, 0, 0, 0)); }, {3}},
        {"int", [](Instances& t) { t.numeric<int>("i").setValue(3); }, {2}},
        {"int2 to all outputs", [](Instances& t) { t.numeric<Vector2<int>>("i2").setValue(Vector2<int>(8, 9)); }, {1, 2, 3}},
        {"int3 by text", [](Instances& t) { t.numeric<Vector3<int>>("i3").setValue(string("1,2,4")); }, {1}},
        {"int4 by text", [](Instances& t) { t.numeric<Vector4<int>>("i4").setValue(string("0,2,3,4")); }, {2}},
        {"string", [](Instances& t) { dynamic_cast<InputInstanceString&>(t.input("s")).setString("x"); }, {1, 2}},
        {"string unchanged", [](Instances& t) { dynamic_cast<InputInstanceString&>(t.input("s")).setString("abc"); }, {}},
        {"image", [image](Instances& t) { dynamic_cast<InputInstanceImage&>(t.input("img")).setImage(image()); }, {3}},
        {"image reset while empty", [](Instances& t) { t.input("img").reset(); }, {}},
        {"input altering nothing", [](Instances& t) { t.numeric<float>("quiet").setValue(9.0f); }, {}},
        {"reset at the default", [](Instances& t) { t.input("i2").reset(); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Order matters: rebuild the instance, then clear the flags, then change, so only this
        // case's change shows in the set.
        mGraph.reset();
        settle();
        c.change(*this);
        EXPECT_EQ(dirtyOutputs(), c.dirty);
    }
}

TEST_F(Instances, ResetReturnsEveryKindToItsDefaultAndMarksOutputs)
{
    numeric<float>("f").setValue(0.1f);
    numeric<Vector3<int>>("i3").setValue(Vector3<int>(0, 0, 0));
    dynamic_cast<InputInstanceString&>(input("s")).setString("other");
    ParvexTexture_ texture{};
    texture.width = 1;
    texture.height = 1;
    dynamic_cast<InputInstanceImage&>(input("img")).setImage(InputImage::create(texture, 0));
    for (const char* name : {"f", "i3", "s", "img"})
        EXPECT_TRUE(input(name).isNonDefault()) << name;

    // Clears the marks left by the setters above, so only the resets show.
    settle();
    for (const char* name : {"f", "i3", "s", "img"})
        input(name).reset();
    for (const char* name : {"f", "i3", "s", "img"})
        EXPECT_FALSE(input(name).isNonDefault()) << name;
    // Union of the four inputs' lists: f {1,3}, i3 {1}, s {1,2}, img {3}, giving {1,2,3}.
    EXPECT_EQ(dirtyOutputs(), (std::set<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(numeric<float>("f").getValue(), 0.5f);
    EXPECT_EQ(dynamic_cast<InputInstanceString&>(input("s")).getString(), std::string("abc"));
    EXPECT_FALSE(dynamic_cast<InputInstanceImage&>(input("img")).getImage());
}

TEST_F(Instances, NaNAlwaysCountsAsAChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto& f = numeric<float>("f");
    settle();
    f.setValue(nan);
    EXPECT_EQ(dirtyOutputs(), (std::set<std::uint32_t>{1, 3}));
    // NaN compares unequal to itself, so setting NaN again still counts as a change and marks f's
    // outputs 1 and 3.
    settle();
    f.setValue(nan);
    EXPECT_EQ(dirtyOutputs(), (std::set<std::uint32_t>{1, 3}));
    EXPECT_TRUE(f.isNonDefault());

    auto& f3 = numeric<Vector3<float>>("f3");
    settle();
    // A NaN in one component is enough: the repeat set marks f3's output 1 again.
    f3.setValue(Vector3<float>(1, nan, 3));
    settle();
    f3.setValue(Vector3<float>(1, nan, 3));
    EXPECT_EQ(dirtyOutputs(), (std::set<std::uint32_t>{1}));
}

TEST_F(Instances, TextValuesAreReadStrictlyAndWrittenBack)
{
    struct Case
    {
        const char* identifier;
        const char* text;
        bool accepted;
        const char* after; // the value as text afterwards
    };
    // A refused text leaves the previous value as text, for example "abc" on f leaves "0.5". A
    // component count that does not match the type is refused.
    const Case cases[] = {
        {"f", "0.25", true, "0.25"},
        {"f", "abc", false, "0.5"},
        {"f", "", false, "0.5"},
        {"f2", "1", false, "0,0"},
        {"f2", "1,2", true, "1,2"},
        {"f2", "0.5,-3.25", true, "0.5,-3.25"},
        {"f3", "1,2", false, "1,2,3"},
        {"f3", "4,5,6", true, "4,5,6"},
        {"f4", "0.125,0.25,0.5,1", true, "0.125,0.25,0.5,1"},
        {"i", "42", true, "42"},
        {"i", "x", false, "2"},
        {"i2", "3,4", true, "3,4"},
        {"i3", "-1,0,1", true, "-1,0,1"},
        {"i4", "1,2,3", false, "1,2,3,4"},
        {"i4", "9,8,7,6", true, "9,8,7,6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.identifier << " <- \"" << c.text << "\"");
        // Each case starts from a fresh instance, so the previous case's accepted value is not
        // carried over.
        mGraph.reset();
        settle();
        auto& numerical = dynamic_cast<InputInstanceNumericalBase&>(input(c.identifier));
        const vector<unsigned char> before = numerical.getRawValue();
        EXPECT_EQ(numerical.setValue(string(c.text)), c.accepted);
        EXPECT_EQ(numerical.getValueAsString(), std::string(c.after));
        // A refused text changes nothing and marks nothing.
        if (!c.accepted)
        {
            EXPECT_EQ(numerical.getRawValue(), before);
            EXPECT_TRUE(dirtyOutputs().empty());
        }

        // Round trip: the written text reads back to the same bytes on a fresh instance.
        const string text = numerical.getValueAsString();
        // A separate instance starts at defaults, so equal bytes there come only from parsing the
        // written text.
        const shared_ptr<GraphInstance> other = make(0);
        for (const InputInstancePtr& each : other->getInputs())
        {
            if (each->mDesc.mIdentifier != std::string(c.identifier))
                continue;
            auto& copy = dynamic_cast<InputInstanceNumericalBase&>(*each);
            EXPECT_TRUE(copy.setValue(text));
            EXPECT_EQ(copy.getRawValue(), numerical.getRawValue());
        }
    }
}

TEST_F(Instances, NumericInputsAreModifiedWhenTheirBytesDifferFromThePushedOnes)
{
    auto& i2 = numeric<Vector2<int>>("i2");
    // isModified compares the current bytes with the ones given and keeps no flag. Asking twice
    // gives the same answer, and it is false again after a re-push of the new bytes.
    const vector<unsigned char> pushed = i2.getRawValue();
    EXPECT_FALSE(i2.isModified(pushed.data()));
    EXPECT_FALSE(i2.isModified(pushed.data())) << "no flag is involved";
    i2.setValue(Vector2<int>(8, 9));
    EXPECT_TRUE(i2.isModified(pushed.data()));
    EXPECT_TRUE(i2.isModified(pushed.data()));
    const vector<unsigned char> repushed = i2.getRawValue();
    EXPECT_FALSE(i2.isModified(repushed.data()));
}

TEST_F(Instances, StringInputsAreModifiedOnceAfterCreationAndAfterEachChange)
{
    // A string input reports modified once after creation; each query clears the flag.
    auto& s = dynamic_cast<InputInstanceString&>(input("s"));
    EXPECT_TRUE(s.isModified(nullptr));
    EXPECT_FALSE(s.isModified(nullptr));
    // Setting the current value does not raise the flag.
    s.setString("abc");
    EXPECT_FALSE(s.isModified(nullptr));
    s.setString("abd");
    EXPECT_TRUE(s.isModified(nullptr));
    EXPECT_FALSE(s.isModified(nullptr));
    EXPECT_TRUE(s.isNonDefault());
    // The empty string differs from the default "abc", so the input is still non-default and the
    // change raises the flag.
    s.setString("");
    EXPECT_TRUE(s.isNonDefault());
    EXPECT_TRUE(s.isModified(nullptr));
}

TEST_F(Instances, ImageInputsAreModifiedByNewImagesAndByImagesNotSeenYet)
{
    ParvexTexture_ texture{};
    texture.width = 4;
    texture.height = 4;
    const shared_ptr<InputImage> first = InputImage::create(texture, 0);
    const shared_ptr<InputImage> second = InputImage::create(texture, 0);
    ASSERT_TRUE(first && second);

    auto& img = dynamic_cast<InputInstanceImage&>(input("img"));
    // Unlike a string, a new image input holding no image does not report modified.
    EXPECT_FALSE(img.isModified(nullptr)) << "a new image input holds no image";
    settle();
    img.setImage(first);
    EXPECT_EQ(dirtyOutputs(), (std::set<std::uint32_t>{3}));
    settle();
    img.setImage(first);
    EXPECT_TRUE(dirtyOutputs().empty()) << "the same image again changes nothing";
    EXPECT_TRUE(img.isModified(nullptr));
    EXPECT_FALSE(img.isModified(nullptr));
    EXPECT_EQ(img.getImage().get(), first.get());
    // One share here and one held by the input.
    EXPECT_EQ(first.use_count(), 2);

    // An image already seen through another input is not new any more; an unseen one is.
    const shared_ptr<GraphInstance> other = make(0);
    // uid 18 is the image input in the XML.
    auto& otherImg = dynamic_cast<InputInstanceImage&>(*other->findInput(18));
    otherImg.setImage(first);
    EXPECT_TRUE(otherImg.isModified(nullptr)); // set, so modified
    EXPECT_FALSE(otherImg.isModified(nullptr));
    // second has not been seen yet. img's isModified below clears its dirty flag, so an image
    // counts as new only until one input has reported it.
    EXPECT_TRUE(second->mDirty);
    img.setImage(second);
    EXPECT_TRUE(img.isModified(nullptr));
    EXPECT_FALSE(second->mDirty);
    // first is still held twice: here and by otherImg, since img now holds second.
    EXPECT_EQ(first.use_count(), 2);

    img.reset();
    EXPECT_FALSE(img.isNonDefault());
    EXPECT_TRUE(img.isModified(nullptr));
    // Reset drops the input's share of second and reports the change as a modification.
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(Instances, FindsInstancesByUid)
{
    // Output uid 2 is the second output; 4 and 0 are in no output.
    EXPECT_EQ(graph().findOutput(2), graph().getOutputs()[1].get());
    EXPECT_EQ(graph().findOutput(4), nullptr);
    EXPECT_EQ(graph().findOutput(0), nullptr);
    EXPECT_EQ(graph().findInput(19), &input("s"));
    EXPECT_EQ(graph().findInput(99), nullptr);

    // A description whose indexes were never committed finds nothing.
    GraphDesc uncommitted;
    // Its one output even has uid 0, yet no lookup finds it.
    uncommitted.mOutputs.emplace_back();
    uncommitted.mOutputs[0].mUid = 0;
    const shared_ptr<GraphInstance> instance = makeOf(uncommitted);
    EXPECT_EQ(instance->findOutput(0), nullptr);
    EXPECT_EQ(instance->findOutput(5), nullptr);
}

TEST_F(Instances, AlteredUidsWithoutAnOutputAreSkipped)
{
    GraphDesc desc(mPackage.mGraphs[0]);
    // 77 names no output. It is skipped without error, so only outputs 1 and 3 are marked, and
    // output 2 stays clean.
    desc.mInputs[0]->mAlteredOutputUids = {1, 77, 3};
    const shared_ptr<GraphInstance> instance = makeOf(desc);
    for (const OutputInstancePtr& output : instance->getOutputs())
        output->queueRender();
    dynamic_cast<InputInstanceNumerical<float>&>(*instance->getInputs()[0]).setValue(0.0f);
    EXPECT_TRUE(instance->getOutputs()[0]->mDirty);
    EXPECT_FALSE(instance->getOutputs()[1]->mDirty);
    EXPECT_TRUE(instance->getOutputs()[2]->mDirty);
}

TEST_F(Instances, VisibilityFollowsTheConditionOverCurrentValues)
{
    // shown's condition is "input.i > 2", and i defaults to 2, so it starts hidden and shows once
    // i is 3.
    EXPECT_TRUE(input("f").IsVisible()) << "no condition";
    EXPECT_FALSE(input("shown").IsVisible());
    numeric<int>("i").setValue(3);
    EXPECT_TRUE(input("shown").IsVisible());
}

// The package may go before its instances: they hold its core (descriptions, count, link data),
// which goes with the last of them. AddressSanitizer reports any read of freed memory.
TEST(InstancesWithoutTheirPackage, KeepReadingTheirDescriptionsUntilTheLastGoes)
{
    CountingCallbacks callbacks;
    ScopedCallbacks install(callbacks);
    const std::size_t liveBefore = callbacks.live();
    std::unique_ptr<PackageDesc> package(new PackageDesc());
    ASSERT_TRUE(package->parseXml(kGraphXml));
    vector<shared_ptr<GraphInstance>> instances;
    instantiate(instances, *package);
    // A weak share of graph 0's description, expiring only when the core does.
    std::weak_ptr<const GraphDesc> described = package->shareGraph(0);
    package.reset();

    EXPECT_FALSE(described.expired()) << "the instances hold the core";
    GraphInstance& graph = *instances[0];
    EXPECT_EQ(std::string(graph.mDesc->mLabel.c_str()), "Inputs");
    EXPECT_EQ(graph.findOutput(2), graph.getOutputs()[1].get());
    for (const OutputInstancePtr& output : graph.getOutputs())
        output->queueRender();
    // uid 10 is "f", which alters outputs 1 and 3, the first and third outputs.
    dynamic_cast<InputInstanceNumerical<float>&>(*graph.findInput(10)).setValue(0.25f);
    EXPECT_TRUE(graph.getOutputs()[0]->mDirty && !graph.getOutputs()[1]->mDirty && graph.getOutputs()[2]->mDirty);
    ASSERT_NE(graph.mDesc->mParent, nullptr);
    // Read through the description's parent, since the package object is gone. 2 comes from
    // instantiate's two graphs.
    EXPECT_EQ(graph.mDesc->mParent->mInstancesCount, 2u);
    instances.pop_back();
    EXPECT_EQ(graph.mDesc->mParent->mInstancesCount, 1u);
    EXPECT_FALSE(described.expired());

    instances.clear();
    instances.shrink_to_fit();
    EXPECT_TRUE(described.expired()) << "the core went with the last instance";
    described.reset();
    EXPECT_EQ(callbacks.live(), liveBefore) << "nothing of the package or its instances left";
}

// An instance made from a copy of a package's graph (however the copy was made) holds the core the
// copy's parent points at: the package may go first, and the instance's destruction, and a
// renderer's push of it (which takes the package's link data), read the core alive
// (AddressSanitizer reports a read of it freed). The core goes with the instance; a copy alone
// does not keep it, and an instance of a copy whose package is gone is refused with the reason.
TEST(InstancesWithoutTheirPackage, MadeFromACopyOfAGraphHoldTheCoreTheyRead)
{
    using Copy = std::function<shared_ptr<const GraphDesc>(const PackageDesc&)>;
    // Each case returns a shared copy that the package does not own.
    auto owned = [](const GraphDesc& desc) { return shared_ptr<const GraphDesc>(Details::newObject<GraphDesc>(desc)); };
    const struct
    {
        const char* name;
        Copy copy;
    } cases[] = {
        {"a copy of the package's graph", [&](const PackageDesc& package) { return owned(package.getGraphs()[0]); }},
        {"a description the package's graph was assigned to",
         [&](const PackageDesc& package) {
             GraphDesc assigned;
             assigned = package.getGraphs()[0];
             return owned(assigned);
         }},
        {"a copy of a copy",
         [&](const PackageDesc& package) {
             const GraphDesc first(package.getGraphs()[0]);
             return owned(first);
         }},
        {"a copy of an instance's description",
         [&](const PackageDesc& package) {
             return owned(*GraphInstance::create(package.shareGraph(0))->shareDesc());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingCallbacks callbacks;
        ScopedCallbacks install(callbacks);
        const std::size_t liveBefore = callbacks.live();
        {
            std::unique_ptr<PackageDesc> package(new PackageDesc());
            ASSERT_TRUE(package->parseXml(kGraphXml));
            const std::weak_ptr<Details::PackageCore> core = package->mCore;
            const shared_ptr<const GraphDesc> copy = c.copy(*package);
            // Whatever way the copy was made, its parent is the package's core.
            ASSERT_EQ(copy->mParent, package->mCore.get()) << "a copy keeps its parent";
            shared_ptr<GraphInstance> instance = GraphInstance::create(copy);
            package.reset();

            EXPECT_FALSE(core.expired()) << "the instance holds the core";
            EXPECT_EQ(instance->mDesc->mParent->mInstancesCount, 1u);
            {
                // The push and the renderer's destruction both happen while the package is gone.
                Renderer renderer;
                EXPECT_TRUE(renderer.push(*instance));
            }
            instance.reset();
            EXPECT_TRUE(core.expired()) << "the core went with the instance; the copy does not keep it";

            // Records the counter, so a refused create is shown to take no uid.
            const std::uint32_t lastUid = Details::gInstanceUid.load();
            try
            {
                GraphInstance::create(copy);
                ADD_FAILURE() << "an instance of a description whose package is gone was made";
            }
            catch (const std::invalid_argument& refusal)
            {
                EXPECT_NE(std::string(refusal.what()).find("package is gone"), std::string::npos) << refusal.what();
            }
            EXPECT_EQ(Details::gInstanceUid.load(), lastUid) << "nothing was made";
        }
        // Checked after the block, when the package, copy and instance are all out of scope.
        EXPECT_EQ(callbacks.live(), liveBefore) << "nothing of the package, the copy or the instance left";
    }
}

// A description whose mParent was set without setParent gives no share of the core: it is refused
// with the reason, and nothing is made.
TEST(InstancesWithoutTheirPackage, AParentSetWithoutItsCoreIsRefused)
{
    PackageDesc package;
    ASSERT_TRUE(package.parseXml(kGraphXml));
    GraphDesc desc(package.getGraphs()[0]);
    // Drops the share of the core while mParent still points at the package.
    desc.mParentCore.reset();
    const std::uint32_t lastUid = Details::gInstanceUid.load();
    try
    {
        GraphInstance::create(shared_ptr<const GraphDesc>(Details::newObject<GraphDesc>(desc)));
        ADD_FAILURE() << "an instance of a description without its parent's core was made";
    }
    catch (const std::invalid_argument& refusal)
    {
        EXPECT_NE(std::string(refusal.what()).find("setParent"), std::string::npos) << refusal.what();
    }
    EXPECT_EQ(Details::gInstanceUid.load(), lastUid);
    // The refused create did not count in the package.
    EXPECT_EQ(package.mInstancesCount, 0u);
}

// Instances made on several threads at once get distinct uids (ThreadSanitizer reports a counter
// that is not atomic). Not on the counting allocator: its lock would order the threads.
TEST(InstanceUids, InstancesMadeOnSeveralThreadsAtOnceGetDistinctUids)
{
    PackageDesc package;
    ASSERT_TRUE(package.parseXml(kGraphXml));
    constexpr int threads = 4;
    constexpr int perThread = 100;
    std::vector<std::vector<std::uint32_t>> uids(threads);
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            started.fetch_add(1);
            while (started.load() < threads)
                std::this_thread::yield();
            for (int i = 0; i < perThread; ++i)
                uids[t].push_back(GraphInstance::create(package.shareGraph(0))->mInstanceUid);
        });
    for (std::thread& worker : workers)
        worker.join();
    std::set<std::uint32_t> distinct;
    for (const std::vector<std::uint32_t>& made : uids)
        for (std::uint32_t uid : made)
        {
            EXPECT_NE(uid & 0x80000000u, 0u);
            distinct.insert(uid);
        }
    // 4 threads × 100 instances gives 400 uids, all distinct.
    EXPECT_EQ(distinct.size(), std::size_t(threads * perThread));
    // Every instance is already gone, so the package counts none.
    EXPECT_EQ(package.mInstancesCount, 0u);
}

// A state set that records the uids it is told about, and may unplug itself while told.
class RecordingStates final : public Details::GraphInstanceObserver
{
public:
    // Unplugging from here makes the instance change its own list of sets while it is telling them
    // of its destruction.
    void notifyDeleted(std::uint32_t instanceUid) override
    {
        mDeleted.push_back(instanceUid);
        if (mUnplugFrom != nullptr)
            mUnplugFrom->unplugState(this);
    }

    std::vector<std::uint32_t> mDeleted;
    GraphInstance* mUnplugFrom = nullptr;
};

TEST_F(Instances, StateSetsPluggedIntoAnInstanceAreToldOfItsDestruction)
{
    shared_ptr<RecordingStates> kept(Details::newObject<RecordingStates>());
    shared_ptr<RecordingStates> removed(Details::newObject<RecordingStates>());
    shared_ptr<RecordingStates> selfUnplugging(Details::newObject<RecordingStates>());
    std::uint32_t uid = 0;
    {
        const shared_ptr<GraphInstance> made = make(1);
        GraphInstance& instance = *made;
        uid = instance.mInstanceUid;
        instance.plugState(kept);
        instance.plugState(removed);
        instance.plugState(selfUnplugging);
        // Plugging a set twice keeps one entry, and the list keeps plugging order.
        instance.plugState(kept); // plugged already: held once
        selfUnplugging->mUnplugFrom = &instance;
        instance.unplugState(removed.get());
        instance.unplugState(removed.get()); // absent: nothing
        ASSERT_EQ(instance.mStates.size(), 2u);
        EXPECT_EQ(instance.mStates[0], kept);
        EXPECT_EQ(instance.mStates[1], selfUnplugging);
        // One share held here and one by the instance, even though the set was plugged twice.
        EXPECT_EQ(kept.use_count(), 2) << "the instance holds a share of each set";
        EXPECT_EQ(removed.use_count(), 1);
    }
    EXPECT_EQ(kept->mDeleted, std::vector<std::uint32_t>{uid});
    EXPECT_TRUE(removed->mDeleted.empty());
    // Unplugging itself inside the notification does not stop the set from being told.
    EXPECT_EQ(selfUnplugging->mDeleted, std::vector<std::uint32_t>{uid});
    // Only the test's share is left after the instance destroys its list.
    EXPECT_EQ(kept.use_count(), 1) << "the destroyed instance gave its shares back";
}

} // namespace

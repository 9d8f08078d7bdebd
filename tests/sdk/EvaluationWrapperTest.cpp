// The evaluation wrappers on their own: declarations and their failures, attribute
// reads and writes by index, and what a write passes on.

#include "HostFixture.h"

namespace {

// Two items of the same type, each given an integer channel "refresh" and a float channel "amount"
// that defaults to 0.75; the leading "!" runs the creations quietly.
class EvaluationWrapper : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        item = make("videoStill");
        other = make("videoStill");
        for (const CZtUser_Item* it : {&item, &other}) {
            run("!channel.create refresh integer item:" + it->GetIdentity());
            run("!channel.create amount float default:0.75 item:" + it->GetIdentity());
        }
        // The evaluation is made only after the channels exist, on the fixture's scene.
        evaluation = zolt::makeRef<zolt::Evaluation>(*scene);
    }

    CZtUser_Item item;
    CZtUser_Item other;
    zolt::Ref<zolt::Evaluation> evaluation;
};

TEST_F(EvaluationWrapper, DeclarationsGetIndexesInOrderAndRefusalsThrow)
{
    CZtUser_Evaluation ev(evaluation.get());
    // Indexes count every declaration in order, time included, so time takes 1 between two
    // channels; the same channel may be declared more than once.
    EXPECT_EQ(ev.AddChan(item, "refresh", ZT_EVAL_WRITE), 0u);
    EXPECT_EQ(ev.AddTime(), 1u);
    EXPECT_EQ(ev.AddChan(item, "refresh"), 2u) << "read is the default mode";
    EXPECT_EQ(ev.AddChan(item, "amount", ZT_EVAL_READ | ZT_EVAL_WRITE), 3u);

    // A second scene, only so that an item foreign to the evaluation's scene can be offered.
    zolt::Ref<zolt::Scene> elsewhere = host->newScene(false);
    CZtUser_Item stranger;
    ASSERT_TRUE(CZtUser_Scene(elsewhere.get()).NewItem("videoStill", stranger));
    const struct {
        const char* what;
        CZtUser_Item item;
        const char* name;
        unsigned mode;
        ZtResult rc;
    } refused[] = {
        {"a missing channel", item, "nothere", ZT_EVAL_READ, ZTRC_NOTFOUND},
        {"no mode", item, "refresh", 0, ZTRC_INVALIDARG},
        {"an unknown mode", item, "refresh", 4, ZTRC_INVALIDARG},
        {"an item of another scene", stranger, "colorspace", ZT_EVAL_READ, ZTRC_INVALIDARG},
        {"no item", CZtUser_Item(), "refresh", ZT_EVAL_READ, ZTRC_INVALIDARG},
    };
    // Each refusal is tried both ways: AddChannelName returns the code and leaves the index at its
    // 99 sentinel, and AddChan throws the same code as an unsigned.
    for (const auto& r : refused) {
        unsigned index = 99;
        EXPECT_EQ(ev.AddChannelName(r.item, r.name, r.mode, &index), r.rc) << r.what;
        EXPECT_EQ(index, 99u) << r.what;
        try {
            ev.AddChan(r.item, r.name, r.mode);
            ADD_FAILURE() << r.what << ": AddChan did not throw";
        } catch (unsigned code) {
            EXPECT_EQ(code, r.rc) << r.what;
        }
    }
    // Only the four successful declarations became slots.
    EXPECT_EQ(evaluation->slots().size(), 4u) << "refusals declare nothing";
    unsigned index = 0;
    // A wrapper made without an evaluation refuses to declare anything.
    EXPECT_EQ(CZtUser_Evaluation().AddTimeIndex(&index), ZTRC_INVALIDARG);
}

TEST_F(EvaluationWrapper, AttributesReadAndWriteByIndex)
{
    CZtUser_Evaluation ev(evaluation.get());
    const unsigned out = ev.AddChan(item, "refresh", ZT_EVAL_WRITE);
    const unsigned time = ev.AddTime();
    const unsigned in = ev.AddChan(other, "amount", ZT_EVAL_READ);
    // Links item's refresh to other's refresh, so a write to item's output can be read from other.
    ASSERT_EQ(scene->linkChannels(*item.raw(), item.ChannelIndex("refresh"), *other.raw(), other.ChannelIndex("refresh")),
        ZT_OK);
    // Attributes over the evaluation's declared slots, evaluated at time 2.5.
    zolt::Ref<zolt::EvalAttributes> attributes = zolt::makeRef<zolt::EvalAttributes>(*evaluation, 2.5);
    CZtUser_Attributes attr(attributes.get());

    EXPECT_DOUBLE_EQ(attr.GetFlt(time), 2.5);
    double value = 0.0;
    EXPECT_EQ(attr.GetFlt(in, &value), ZT_OK);
    EXPECT_DOUBLE_EQ(value, 0.75);
    // The input holds 0.75, which rounds to 1.
    EXPECT_EQ(attr.Int(in, -1), 1) << "a float read as an integer is rounded";
    std::string text;
    EXPECT_EQ(attr.GetString(in, text), ZTRC_INVALIDARG);

    EXPECT_EQ(attr.SetInt(out, 41), ZT_OK);
    CZtUser_ChannelRead read;
    read.from(other);
    EXPECT_EQ(read.IValue(other, "refresh"), 41) << "a linked channel follows an output write";

    const struct {
        const char* what;
        unsigned index;
    } unwritable[] = {{"the time", time}, {"an input", in}, {"past the end", 3}};
    for (const auto& u : unwritable) {
        EXPECT_EQ(attr.SetInt(u.index, 1), ZTRC_INVALIDARG) << u.what;
        EXPECT_EQ(attr.SetFlt(u.index, 1.0), ZTRC_INVALIDARG) << u.what;
    }
    // Reading past the end gives back the fallback.
    EXPECT_EQ(attr.Int(3, -7), -7);
    EXPECT_EQ(attr.SetString(out, nullptr), ZTRC_INVALIDARG);
    EXPECT_EQ(attr.SetString(out, "text"), ZTRC_INVALIDARG) << "the channel refuses text";
    EXPECT_EQ(CZtUser_Attributes().SetInt(0, 1), ZTRC_INVALIDARG);

    ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(other));
    // Once the read item is removed from the scene, reading its slot reports it missing.
    EXPECT_EQ(attr.GetFlt(in, &value), ZTRC_NOTFOUND) << "the item is gone";
}

} // namespace

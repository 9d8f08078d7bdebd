/*
 * Tests how the visibility condition of a graph input is tokenised, turned into a postfix queue
 * and evaluated. The fixture builds a package with one graph of ten inputs and creates an instance
 * of it. Each helper writes the condition text into the description of the last input, "target",
 * and then reads the result through that input's instance, so the instance sees the edited
 * description. Other tests call GetToken, ResolveParvexInputNode, FindParvexInput and
 * ProcessEvalQueue directly, and one repeats number parsing under a comma-decimal C locale.
 */
#include <parvex/framework/graphdesc.h>
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/packagedesc.h>
#include <parvex/framework/visibleif.h>

#include "newobject.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace Parvora;
using Math::Vector2;
using Math::Vector3;
using Math::Vector4;

// The type of the default value picks the numerical input: 0 gives an int input and 0.0f gives a
// float input. setInt relies on this, because "level" and "enabled" must be int inputs.
template <class T>
InputDescPtr makeNumeric(const char* identifier, const T& defaultValue, GuiWidget widget = GuiWidget_None)
{
    auto* desc = Details::newObject<InputDescNumerical<T>>();
    desc->mIdentifier = identifier;
    desc->mDefaultValue = defaultValue;
    desc->mGuiWidget = widget;
    return InputDescPtr(desc);
}

// For the string and image inputs only the identifier is set; everything else keeps the defaults
// from newObject.
template <class T>
InputDescPtr makeOther(const char* identifier)
{
    auto* desc = Details::newObject<T>();
    desc->mIdentifier = identifier;
    return InputDescPtr(desc);
}

using GraphInstancePtr = shared_ptr<GraphInstance>;

// A hand-built graph whose last input, "target", carries the condition under test.
class VisibleIfGraph : public ::testing::Test
{
protected:
    // The order must match the order of the push_back calls below. Each value is used as an index
    // into both the description list and the instance's inputs, so reordering either one breaks
    // every lookup.
    enum Position
    {
        Level,
        Offset,
        Enabled,
        Scale,
        Count,
        OutputSize,
        Name,
        Texture,
        Color,
        Target
    };

    VisibleIfGraph()
    {
        mPackage.mGraphs.emplace_back();
        GraphDesc& graph = mPackage.mGraphs.back();
        graph.setParent(mPackage.mCore);
        graph.mInputs.push_back(makeNumeric("level", 0));
        graph.mInputs.push_back(makeNumeric("offset", Vector2<float>(0.25f, 0.5f)));
        graph.mInputs.push_back(makeNumeric("enabled", 0, GuiWidget_Togglebutton));
        graph.mInputs.push_back(makeNumeric("scale", 0.0f));
        graph.mInputs.push_back(makeNumeric("count", Vector3<int>(1, 2, 3)));
        graph.mInputs.push_back(makeNumeric("$outputsize", Vector2<int>(8, 9)));
        graph.mInputs.push_back(makeOther<InputDescString>("name"));
        graph.mInputs.push_back(makeOther<InputDescImage>("tex"));
        graph.mInputs.push_back(makeNumeric("color", Vector4<float>(0.1f, 0.2f, 0.3f, 0.4f)));
        graph.mInputs.push_back(makeNumeric("target", 0.0f));
        // Each input gets its own uid, from 100 for "level" to 109 for "target".
        for (std::size_t i = 0; i < graph.mInputs.size(); ++i)
            graph.mInputs[i]->mUid = static_cast<std::uint32_t>(100 + i);
        // The inputs are committed before GraphInstance::create builds the instance from the
        // package's last graph.
        graph.commitInputs();
        mInstance = GraphInstance::create(mPackage.shareGraph(mPackage.mGraphs.size() - 1));
    }

    // Indexes the instance's inputs by Position, which holds only while the instance keeps the
    // description order.
    InputInstanceBase& input(Position position) { return *mInstance->getInputs()[position]; }

    void setInt(Position position, int value)
    {
        // The reference dynamic_cast throws std::bad_cast unless the input is an int numerical
        // one. It is only called for Level and Enabled.
        dynamic_cast<InputInstanceNumerical<int>&>(input(position)).setValue(value);
    }

    // Visibility of "target" under the condition.
    bool visible(const std::string& condition)
    {
        // The condition goes onto the shared description, so the next IsVisible call on the
        // instance evaluates it.
        mPackage.mGraphs.back().mInputs[Target]->mGuiVisibleIf = condition.c_str();
        return input(Target).IsVisible();
    }

    // The postfix queue of the condition as text: numbers, "T"/"F", "@identifier.component" and
    // operator codes in brackets.
    std::string postfix(const std::string& condition)
    {
        mPackage.mGraphs.back().mInputs[Target]->mGuiVisibleIf = condition.c_str();
        std::string text;
        // A condition the parser rejects yields an empty queue and so an empty string.
        for (const Node& node : VisibleIf::BuildEvalQueue(input(Target)))
        {
            if (!text.empty())
                text += ' ';
            switch (node.mKind)
            {
            case Node::Kind_Bool: text += node.mValue.mBool ? "T" : "F"; break;
            // Numbers are printed truncated to int, so the postfix cases use whole numbers only.
            case Node::Kind_Number: text += std::to_string(static_cast<int>(node.mValue.mNumber)); break;
            case Node::Kind_Input:
                // The component letter comes from the offset of mCode from Operator_ComponentX, so
                // the X to W codes must be consecutive.
                text += "@" + std::string(node.mValue.mInput->mDesc.mIdentifier.c_str()) + "." +
                        "xyzw"[node.mCode - Operator_ComponentX];
                break;
            // Operators print their numeric code. For example, "1 - 2 - 3" prints "1 2 [9] 3 [9]":
            // the first subtraction is emitted before the 3 is read, which makes it
            // left-associative.
            default: text += "[" + std::to_string(node.mCode) + "]"; break;
            }
        }
        return text;
    }

    PackageDesc mPackage;
    GraphInstancePtr mInstance;
};

// Booleans act as 1 and 0. "3 > 2 > 1" becomes (true) > 1, then 1 > 1, which is false. "1 || 0 &&
// 0" is true because && binds tighter. A missing input reads as true, so "== 1" holds and "== 5"
// does not. Malformed text, a bare name and an unbalanced group all leave the input visible.
TEST_F(VisibleIfGraph, EvaluatesConditions)
{
    const struct
    {
        const char* condition;
        int level;
        int enabled;
        bool expected;
    } cases[] = {
        {"", 0, 0, true},
        {"   \t", 0, 0, true},
        {"input.level > 2", 3, 0, true},
        {"input.level > 2", 2, 0, false},
        {"input[\"level\"] >= 3", 3, 0, true},
        {"\tinput.level\n>\r2 ", 2, 0, false},
        {"input[\"offset\"].y == 0.5", 0, 0, true},
        {"input.offset.y == 0.25", 0, 0, false},
        {"input.offset == 0.25", 0, 0, true},
        {"input.offset.x == 0.5", 0, 0, false},
        {"input.offset.z == 7", 0, 0, true},
        {"input.scale.y == 1", 0, 0, true},
        {"input.count.z == 3 && input.count.y == 2", 0, 0, true},
        {"input.count.w == 0", 0, 0, true},
        {"input.color.w > 0.35 && input.color.w < 0.45", 0, 0, true},
        {"input.$outputsize.y == 9", 0, 0, true},
        {"input.$outputsize.x == 9", 0, 0, false},
        {"input.name == 0 && input.tex == 0", 0, 0, true},
        {"!input.enabled", 0, 0, true},
        {"!input.enabled", 0, 1, false},
        {"input.enabled", 0, 1, true},
        {"input.enabled + input.enabled == 2", 0, 1, true},
        {"-1 < 0", 0, 0, true},
        {"2 - -1 == 3", 0, 0, true},
        {"1 + 2 * 3 == 7", 0, 0, true},
        {"8 / 4 / 2 == 1", 0, 0, true},
        {"10 - 4 - 3 == 3", 0, 0, true},
        {"3 > 2 > 1", 0, 0, false},
        {"(1 + 2) * 3 == 9", 0, 0, true},
        {"[1 + 2] * 3 == 9", 0, 0, true},
        {"1 || 0 && 0", 0, 0, true},
        {"(1 || 0) && 0", 0, 0, false},
        {"(1 == 2", 0, 0, true},
        {"1 == 2)", 0, 0, true},
        {"1 == 2", 0, 0, false},
        {"input.missing == 5", 0, 0, false},
        {"input.missing == 1", 0, 0, true},
        {"true && false", 0, 0, false},
        {"0.0 || 2", 0, 0, true},
        {"0 || 0", 0, 0, false},
        {"1 == 2;", 0, 0, true},
        {"1 2", 0, 0, true},
        {"0 +", 0, 0, true},
        {"== 0", 0, 0, true},
        {"()", 0, 0, true},
        {"level > 2", 0, 0, true},
        {"input .level > 2", 0, 0, true},
        {"input[level] > 2", 0, 0, true},
        {"FALSE", 0, 0, true},
        {"falsely", 0, 0, true},
        {"1e1 == 10 && .5 == 0.5", 0, 0, true},
        {"0/0", 0, 0, true},
        {"0/0 == 0/0", 0, 0, false},
        {"0/0 != 0/0", 0, 0, true},
        {"1/0 > 1000000", 0, 0, true},
        {"true + true == 2", 0, 0, true},
        {"+input.level == 4", 4, 0, true},
        {"0", 0, 0, false},
        {"-0", 0, 0, false},
        // Stacked prefix operators apply from the right.
        {"!!false", 0, 0, false},
        {"!!true", 0, 0, true},
        {"!!input.enabled", 0, 0, false},
        {"!!input.enabled", 0, 1, true},
        {"!!!input.enabled", 0, 0, true},
        {"- -1 == 1", 0, 0, true},
        {"- -1 == -1", 0, 0, false},
        {"-(-2) == 2", 0, 0, true},
        {"!-0", 0, 0, true},
        {"-!0 == -1", 0, 0, true},
        {"2 * -3 == -6", 0, 0, true},
        {"-2 * 3 == -6", 0, 0, true},
    };
    // Both ints are set for every case because the fixture's values carry over from one case to
    // the next.
    for (const auto& c : cases)
    {
        setInt(Level, c.level);
        setInt(Enabled, c.enabled);
        EXPECT_EQ(visible(c.condition), c.expected) << c.condition << " (level " << c.level << ", enabled "
                                                    << c.enabled << ")";
    }
}

// Prefix operators follow their operand, and stacked ones apply from the right. Unbalanced groups
// and a stray ';' produce no queue at all.
TEST_F(VisibleIfGraph, BuildsPostfixQueues)
{
    const struct
    {
        const char* condition;
        const char* expected;
    } cases[] = {
        {"1 - 2 - 3", "1 2 [9] 3 [9]"},
        {"1 + 2 * 3", "1 2 3 [10] [8]"},
        {"(1 + 2) * 3", "1 2 [8] 3 [10]"},
        {"!!input.enabled", "@enabled.x [14] [14]"},
        {"- -1", "1 [12] [12]"},
        {"-1 - -2", "1 [12] 2 [12] [9]"},
        {"+input.count.z < 2 || input.missing", "@count.z [13] 2 [6] T [0]"},
        {"input.level >= 1 && !input.enabled", "@level.x 1 [5] @enabled.x [14] [1]"},
        {"(1", ""},
        {"1)", ""},
        {"1 ; 2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postfix(c.condition), c.expected) << c.condition;
}

// The consumed count includes leading blanks: "  >= 1" reads 4 characters. A token stops at the
// first character that cannot continue it, so " true1" consumes 5 and " 2.5e1x" consumes 6.
TEST_F(VisibleIfGraph, ReadsTokens)
{
    const struct
    {
        const char* text;
        bool read;
        bool error;
        std::size_t consumed;
        std::int32_t kind;
        std::int32_t code;
    } cases[] = {
        {"  >= 1", true, false, 4, Node::Kind_Operator, Operator_GreaterEqual},
        {"-2", true, false, 1, Node::Kind_Operator, Operator_Subtract},
        {" 2.5e1x", true, false, 6, Node::Kind_Number, 0},
        {"]", true, false, 1, Node::Kind_Operator, Operator_CloseGroup},
        {" input.count.y+1", true, false, 14, Node::Kind_Input, Operator_ComponentY},
        {"input[\"count\"].w", false, true, 0, 0, 0},
        {"input.nothing.x", true, false, 13, Node::Kind_Bool, 0},
        {" true1", true, false, 5, Node::Kind_Bool, 0},
        {"   ", false, false, 3, 0, 0},
        {"", false, false, 0, 0, 0},
        {" = 1", false, true, 0, 0, 0},
        {"&", false, true, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // The outputs start as sentinels (a number node, 99, and the opposite of the expected
        // error) so each assertion shows that GetToken actually wrote them.
        Node node = Node::makeNumber(-1.0f);
        std::size_t consumed = 99;
        bool error = !c.error;
        EXPECT_EQ(VisibleIf::GetToken(c.text, node, consumed, error, input(Target)), c.read) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // On an error the consumed count is not checked.
        if (c.read || !c.error)
        {
            EXPECT_EQ(consumed, c.consumed) << c.text;
        }
        if (!c.read)
            continue;
        EXPECT_EQ(node.mKind, c.kind) << c.text;
        // mCode is compared only for kinds where it carries an operator or a component.
        if (c.kind == Node::Kind_Operator || c.kind == Node::Kind_Input)
        {
            EXPECT_EQ(node.mCode, c.code) << c.text;
        }
    }
}

TEST_F(VisibleIfGraph, IdentifierLengthLimit)
{
    // Names of up to 127 characters are read; a longer quoted name is not a reference.
    const std::string longest(127, 'a');
    const std::string tooLong(128, 'a');
    Node node{};
    std::size_t consumed = 0;
    bool error = false;
    const std::string quoted = "input[\"" + longest + "\"]";
    ASSERT_TRUE(VisibleIf::GetToken(quoted.c_str(), node, consumed, error, input(Target)));
    EXPECT_EQ(consumed, quoted.size());
    // No input has this name, so the reference resolves to a bool node, as any missing input does.
    EXPECT_EQ(node.mKind, Node::Kind_Bool);
    const std::string quotedTooLong = "input[\"" + tooLong + "\"]";
    // One character more and the quoted name fails outright, with the error flag set.
    EXPECT_FALSE(VisibleIf::GetToken(quotedTooLong.c_str(), node, consumed, error, input(Target)));
    EXPECT_TRUE(error);
}

// "enabled" uses the toggle widget, so its int value 5 resolves to a bool that is true. "level",
// with no widget, stays the number -7. String and image inputs resolve to the number 0.
TEST_F(VisibleIfGraph, ResolvesInputReferences)
{
    setInt(Level, -7);
    setInt(Enabled, 5);
    const struct
    {
        Position position;
        std::int32_t component;
        std::int32_t kind;
        float number;
        bool truth;
    } cases[] = {
        {Level, Operator_ComponentX, Node::Kind_Number, -7.0f, false},
        {Enabled, Operator_ComponentX, Node::Kind_Bool, 0.0f, true},
        {Offset, Operator_ComponentY, Node::Kind_Number, 0.5f, false},
        {Count, Operator_ComponentZ, Node::Kind_Number, 3.0f, false},
        {Color, Operator_ComponentW, Node::Kind_Number, 0.4f, false},
        {Name, Operator_ComponentX, Node::Kind_Number, 0.0f, false},
        {Texture, Operator_ComponentX, Node::Kind_Number, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        const Node resolved = VisibleIf::ResolveParvexInputNode(Node::makeInput(&input(c.position), c.component));
        // The Position prints as its integer value in a failure message.
        EXPECT_EQ(resolved.mKind, c.kind) << c.position;
        if (c.kind == Node::Kind_Number)
        {
            EXPECT_EQ(resolved.mValue.mNumber, c.number) << c.position;
        }
        else
        {
            EXPECT_EQ(resolved.mValue.mBool, c.truth) << c.position;
        }
    }
    // Lookup matches the identifier exactly: "$outputsize" is found, but "Level" differs in case
    // and finds nothing.
    EXPECT_EQ(VisibleIf::FindParvexInput(*mInstance, "$outputsize"), &input(OutputSize));
    EXPECT_EQ(VisibleIf::FindParvexInput(*mInstance, "Level"), nullptr);
}

// Every malformed queue evaluates as visible, and the queue is consumed completely. A valid
// stacked queue, such as 0 followed by two Nots, gives false. A lone NaN counts as true.
TEST(VisibleIfQueue, MalformedQueuesEvaluateVisible)
{
    const struct
    {
        std::vector<Node> nodes;
        bool expected;
        const char* what;
    } cases[] = {
        {{}, true, "empty"},
        {{Node::makeNumber(1.0f), Node::makeOperator(Operator_Add)}, true, "missing operand"},
        {{Node::makeOperator(Operator_Not)}, true, "prefix without operand"},
        {{Node::makeNumber(0.0f), Node::makeNumber(0.0f)}, true, "two values left"},
        {{Node::makeBool(false), Node::makeOperator(Operator_OpenGroup)}, true, "group in the queue"},
        {{Node::makeNumber(0.0f), Node::makeOperator(Operator_Not), Node::makeOperator(Operator_Not)}, false,
         "stacked prefix operators"},
        {{Node::makeNumber(std::nanf(""))}, true, "NaN is true"},
    };
    for (const auto& c : cases)
    {
        deque<Node> queue(c.nodes.begin(), c.nodes.end());
        EXPECT_EQ(VisibleIf::ProcessEvalQueue(queue), c.expected) << c.what;
        EXPECT_TRUE(queue.empty()) << c.what;
    }
}

// Switches the C library's numeric conventions to a comma-decimal locale for one test.
class CommaDecimalLocale
{
public:
    // The current LC_NUMERIC name is copied into a string, because the pointer setlocale returns
    // may be overwritten by the next setlocale call.
    CommaDecimalLocale() : mPrevious(std::setlocale(LC_NUMERIC, nullptr))
    {
#ifdef PARVEX_TEST_LOCALE_DIR
        // When the build defines a test locale folder, LOCPATH points the C library at it.
        setenv("LOCPATH", PARVEX_TEST_LOCALE_DIR, 1);
#endif
        // The first name the system accepts is kept. If none is accepted, the locale stays
        // unchanged and mActive stays false.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name) != nullptr)
            {
                // An accepted locale counts only if its decimal point really is a comma.
                mActive = std::localeconv()->decimal_point[0] == ',';
                break;
            }
    }
    // Restores the saved locale whether or not a switch happened.
    ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, mPrevious.c_str()); }
    bool active() const { return mActive; }

private:
    std::string mPrevious;
    bool mActive = false;
};

// "0.5 == 0" being false shows that 0.5 is still read with a point under the comma locale. The
// conditions containing commas are expected to stay visible.
TEST_F(VisibleIfGraph, NumbersIgnoreTheProcessLocale)
{
    CommaDecimalLocale locale;
    // The test is skipped, rather than passed, when no comma-decimal locale could be set.
    if (!locale.active())
        GTEST_SKIP() << "no comma-decimal locale available";
    const struct
    {
        const char* condition;
        bool expected;
    } cases[] = {
        {"0.5 == 0", false},
        {"0.5 + 0.25 == 0.75", true},
        {"input.offset.y == 0.5", true},
        {"input.offset.y == 0,5", true},
        {"1,5 == 1", true},
        {"2.5e-1 == input.offset.x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visible(c.condition), c.expected) << c.condition;
}

} // namespace

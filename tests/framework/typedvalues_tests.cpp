/*
 * Table-driven tests of the typed value helpers: component counts and float flags per type code,
 * equality of math vectors, and the text forms that Details::writeValue writes. Those texts are
 * read back by the lenient Details::checkedCast and the strict Details::readValueStrict. readBoth
 * and readAs run one text through both readers, and componentsOf flattens each result into
 * doubles, so a single table can compare scalars and vectors. Further tests cover round trips
 * within six significant digits, the sign of negative zero, NaN, independence from the global
 * locale, and agreement of both readers with a classic-locale string stream.
 */
#include <parvex/framework/typedvalues.h>

#include "valuetext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using Math::Vector2;
using Math::Vector3;
using Math::Vector4;

TEST(FrameworkTypedValues, ComponentCountsAndFloatTypesOfEveryCode)
{
    struct Case
    {
        int code;
        std::size_t components;
        bool isFloat;
    };
    // Codes 0 to 3 are float with 1 to 4 components, and 4 and 8 to 10 are non-float with 1 to 4.
    // Every other listed code has no components, including 255 and -1.
    const Case cases[] = {
        {0, 1, true},   {1, 2, true},   {2, 3, true},   {3, 4, true},    {4, 1, false},
        {5, 0, false},  {6, 0, false},  {7, 0, false},  {8, 2, false},   {9, 3, false},
        {10, 4, false}, {11, 0, false}, {12, 0, false}, {255, 0, false}, {-1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(getComponentsCount(c.code), c.components);
        EXPECT_EQ(isFloatType(c.code), c.isFloat);
    }
}

TEST(FrameworkTypedValues, VectorEqualityFollowsIeeeComparison)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Vector2<float> a;
        Vector2<float> b;
        bool equal;
    };
    // IEEE comparison makes 0 and -0 equal and a NaN unequal to everything, so one NaN component
    // makes the whole vectors unequal.
    const Case cases[] = {
        {"zero against negative zero", Vector2<float>(0.0f, -0.0f), Vector2<float>(-0.0f, 0.0f), true},
        {"NaN in the same component", Vector2<float>(nan, 1.0f), Vector2<float>(nan, 1.0f), false},
        {"NaN in the second component", Vector2<float>(1.0f, nan), Vector2<float>(1.0f, nan), false},
        {"one component differs", Vector2<float>(1.0f, 2.0f), Vector2<float>(1.0f, 2.5f), false},
        {"same values", Vector2<float>(1.0f, 2.0f), Vector2<float>(1.0f, 2.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The != operator must be the exact negation of ==, including for the NaN cases.
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    const Vector3<float> withNan(nan, 0.0f, 0.0f);
    EXPECT_FALSE(withNan == withNan) << "a NaN vector is unequal even to itself";
    EXPECT_TRUE(Vector3<int>(1, 2, 3) == Vector3<int>(1, 2, 3));
    EXPECT_TRUE(Vector4<int>(1, 2, 3, 4) != Vector4<int>(1, 2, 3, 5));
}

TEST(FrameworkTypedValues, WriterTable)
{
    struct Case
    {
        std::string expected;
        Parvora::string written;
    };
    // The expected texts keep six significant digits, for example 1/3 becomes 0.333333. They
    // switch to exponent form at 1e+06 and 1e-05, and join vector components with commas and no
    // spaces.
    const Case cases[] = {
        {"0.5", Details::writeValue(0.5f)},
        {"1", Details::writeValue(1.0f)},
        {"-0.25", Details::writeValue(-0.25f)},
        {"250", Details::writeValue(250.0f)},
        {"1e+06", Details::writeValue(1000000.0f)},
        {"1.5e+06", Details::writeValue(1500000.0f)},
        {"0.0001", Details::writeValue(0.0001f)},
        {"1e-05", Details::writeValue(0.00001f)},
        {"42", Details::writeValue(42)},
        {"-7", Details::writeValue(-7)},
        {"-0", Details::writeValue(-0.0f)},
        {"0.333333", Details::writeValue(1.0f / 3.0f)},
        {"1,0.5,0", Details::writeValue(Vector3<float>(1.0f, 0.5f, 0.0f))},
        {"-3,7", Details::writeValue(Vector2<int>(-3, 7))},
        {"0.25,-1", Details::writeValue(Vector2<float>(0.25f, -1.0f))},
        {"1,2,3,4", Details::writeValue(Vector4<float>(1.0f, 2.0f, 3.0f, 4.0f))},
        {"0,-1,2", Details::writeValue(Vector3<int>(0, -1, 2))},
        {"9,8,7,-6", Details::writeValue(Vector4<int>(9, 8, 7, -6))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.written.c_str()), c.expected);
}

// Reads one text as T with both readers and reports the components as doubles.
struct Readings
{
    std::vector<double> checked;
    std::optional<std::vector<double>> strict;
};

template <class T>
std::vector<double> componentsOf(const T& value)
{
    // A scalar becomes one component. For a vector, the count comes from sizeof(T) /
    // sizeof(value[0]), which holds only if the type stores just its components.
    if constexpr (std::is_arithmetic_v<T>)
        return {static_cast<double>(value)};
    else
    {
        std::vector<double> components;
        for (std::size_t i = 0; i < sizeof(T) / sizeof(value[0]); ++i)
            components.push_back(static_cast<double>(value[i]));
        return components;
    }
}

template <class T>
Readings readBoth(const char* text)
{
    Readings readings;
    readings.checked = componentsOf(Details::checkedCast<T>(text));
    // The value starts at zero. A null text is never given to the strict reader, so its result
    // stays nullopt, the same as a refusal.
    T strictValue{};
    if (text != nullptr && Details::readValueStrict(Parvora::string(text), strictValue))
        readings.strict = componentsOf(strictValue);
    return readings;
}

enum class Kind
{
    Float,
    Int,
    Unsigned,
    Float3,
    Int2
};

Readings readAs(Kind kind, const char* text)
{
    switch (kind)
    {
    case Kind::Float:
        return readBoth<float>(text);
    case Kind::Int:
        return readBoth<int>(text);
    case Kind::Unsigned:
        // Unsigned is read only by checkedCast, and the strict result is left nullopt.
        return {componentsOf(Details::checkedCast<unsigned int>(text)), std::nullopt};
    case Kind::Float3:
        return readBoth<Vector3<float>>(text);
    case Kind::Int2:
        return readBoth<Vector2<int>>(text);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

TEST(FrameworkTypedValues, ReaderTable)
{
    using V = std::vector<double>;
    const std::nullopt_t refused = std::nullopt;
    struct Case
    {
        Kind kind;
        const char* text;
        V checked;
        std::optional<V> strict; // nullopt: refused, or not applicable for null text and unsigned
    };
    // The lenient reader gives 0 for null, empty or wordy text and reads a leading number, so
    // "12abc" gives 12 and "3.7" read as int gives 3. The strict reader refuses texts without a
    // number and vectors with too few fields, and ",5," has only two fields because a trailing
    // separator adds none. Extra fields are ignored, and an empty middle field reads as 0.
    const Case cases[] = {
        {Kind::Float, nullptr, {0}, refused},
        {Kind::Float, "", {0}, refused},
        {Kind::Float, "   ", {0}, refused},
        {Kind::Float, "2.5 \t", {2.5}, V{2.5}},
        {Kind::Float, " 2.5", {2.5}, V{2.5}},
        {Kind::Float, "0.25", {0.25}, V{0.25}},
        {Kind::Float, "7 word", {7}, V{7}},
        {Kind::Float, "word", {0}, refused},
        {Kind::Float, "-0", {0}, V{0}},
        {Kind::Float, "1e-05", {double(1e-05f)}, V{double(1e-05f)}},
        {Kind::Int, "3.7", {3}, V{3}},
        {Kind::Int, "12abc", {12}, V{12}},
        {Kind::Int, "-12", {-12}, V{-12}},
        {Kind::Unsigned, "17", {17}, refused},
        {Kind::Unsigned, "17\t", {17}, refused},
        {Kind::Float3, "1,2", {1, 2, 0}, refused},
        {Kind::Float3, "1,2,3,4", {1, 2, 3}, V{1, 2, 3}},
        {Kind::Float3, ",5,", {0, 5, 0}, refused},
        {Kind::Float3, "1,,2", {1, 0, 2}, V{1, 0, 2}},
        {Kind::Float3, nullptr, {0, 0, 0}, refused},
        {Kind::Float3, "0.5, 0.25 ,1", {0.5, 0.25, 1}, V{0.5, 0.25, 1}},
        {Kind::Int2, "1,2", {1, 2}, V{1, 2}},
        {Kind::Int2, "1", {1, 0}, refused},
        {Kind::Int2, "1,", {1, 0}, refused},
        {Kind::Int2, "1,2,3", {1, 2}, V{1, 2}},
        {Kind::Int2, "a,b", {0, 0}, V{0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        const Readings readings = readAs(c.kind, c.text);
        EXPECT_EQ(readings.checked, c.checked);
        EXPECT_EQ(readings.strict, c.strict);
    }
}

TEST(FrameworkTypedValues, NegativeZeroKeepsItsSignThroughWriteAndRead)
{
    float value = 1.0f;
    // writeValue gives "-0", and since -0 == 0 passes anyway, signbit is the check that matters.
    ASSERT_TRUE(Details::readValueStrict(Details::writeValue(-0.0f), value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(std::signbit(value));
}

TEST(FrameworkTypedValues, NanNeverReadsBackAsAFiniteNumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float value = 5.0f;
    // Either outcome passes: accepted text must give NaN, and refused text must leave 5 in place.
    const bool accepted = Details::readValueStrict(Details::writeValue(nan), value);
    if (accepted)
        EXPECT_TRUE(std::isnan(value));
    else
        EXPECT_EQ(value, 5.0f) << "a refused text leaves the value alone";

    // Inside a vector a field without a number reads as 0, so the NaN component comes back as 0.
    Vector3<float> vector(5.0f, 5.0f, 5.0f);
    ASSERT_TRUE(Details::readValueStrict(Details::writeValue(Vector3<float>(1.0f, nan, 3.0f)), vector));
    EXPECT_EQ(vector, Vector3<float>(1.0f, 0.0f, 3.0f));
}

template <class T>
void expectRoundTrip(const T& value)
{
    const Parvora::string text = Details::writeValue(value);
    SCOPED_TRACE(text.c_str());
    T strict{};
    ASSERT_TRUE(Details::readValueStrict(text, strict));
    const T lenient = Details::checkedCast<T>(text.c_str());
    const std::vector<double> expected = componentsOf(value);
    const std::vector<double> strictComponents = componentsOf(strict);
    const std::vector<double> lenientComponents = componentsOf(lenient);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The tolerance is relative, so 0 must read back exactly. For example, 123456.78f is
        // written as "123457", an error of 0.22 against a tolerance of about 1.23.
        const double tolerance = std::abs(expected[i]) * 1e-5;
        EXPECT_NEAR(strictComponents[i], expected[i], tolerance);
        EXPECT_NEAR(lenientComponents[i], expected[i], tolerance);
    }
}

TEST(FrameworkTypedValues, WrittenValuesReadBackWithinSixDigits)
{
    // The list includes values near the largest float and the smallest normal float.
    const float floats[] = {0.0f, 1.0f / 3.0f, -2.7182817f, 123456.78f, 1.0e-7f, 3.4e38f, -1.17549e-38f, 65535.5f};
    for (float f : floats)
        expectRoundTrip(f);
    const int ints[] = {0, 1, -1, 2147483647, -2147483647 - 1};
    for (int i : ints)
        expectRoundTrip(i);
    expectRoundTrip(Vector2<float>(0.1f, -1.0e6f));
    expectRoundTrip(Vector3<float>(1.0f / 7.0f, 2.0e-5f, -3.0f));
    expectRoundTrip(Vector4<float>(0.5f, 0.25f, 0.125f, 1.0e10f));
    expectRoundTrip(Vector2<int>(-2147483647 - 1, 2147483647));
    expectRoundTrip(Vector3<int>(-1, 0, 1));
    expectRoundTrip(Vector4<int>(10, 20, -30, 40));
}

// A locale that writes and reads "," as decimal point and groups thousands.
struct CommaDecimals : std::numpunct<char>
{
    // Under this locale a locale-following writer would produce "1.234,5" instead of "1234.5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FrameworkTypedValues, TextFormsIgnoreTheProcessLocale)
{
    // The previous global locale is restored before any check, so a failing ASSERT cannot return
    // while this locale is still installed.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const Parvora::string written = Details::writeValue(Vector2<float>(1234.5f, 0.25f));
    const float lenient = Details::checkedCast<float>("0.75");
    Vector2<int> strict;
    // With a comma decimal point this text could read as one number, but it must split into the
    // fields 1234 and 5678.
    const bool accepted = Details::readValueStrict(Parvora::string("1234,5678"), strict);
    std::locale::global(previous);

    EXPECT_EQ(std::string(written.c_str()), "1234.5,0.25");
    EXPECT_EQ(lenient, 0.75f);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(strict, Vector2<int>(1234, 5678));
}

// Plain numerals are read without a stream; every text must still read exactly as a new
// classic-locale string stream reads it, whether or not it takes that shortcut.
TEST(FrameworkTypedValues, ShortcutReadsMatchStreamReads)
{
    // The texts cover leading zeros, int and unsigned overflow, signs, exponents, hexadecimal, inf
    // and nan, surrounding blanks and comma fields.
    const char* const texts[] = {
        "0",       "7",         "-3",         "007",        "123456789",   "-123456789",  "1234567890",
        "99999999999", "-",     "+5",         " 5",         "5 ",          "1.5",         "-0",
        "-0.0",    "0.1",       "3.4028235",  "16777217",   "0.30000001",  "1.",          ".5",
        "1e3",     "1.5e-2",    "12abc",      "1.2.3",      "0x10",        "123456789.123456789",
        "",        "inf",       "nan",        "4294967295", "4294967296",  "-1",          "1,2",
    };
    // The value is passed by value so its type picks the extraction. The pair holds the stored
    // value and whether the read succeeded.
    auto streamRead = [](const std::string& text, auto value)
    {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        stream >> value;
        return std::make_pair(value, !stream.fail());
    };
    // A bitwise comparison tells 0 from -0 and lets a NaN match the same NaN.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Trailing blanks and tabs are cut for the lenient reader. An empty text gives npos + 1,
        // which is 0, so it stays empty.
        const std::string trimmed = std::string(text).substr(0, std::string(text).find_last_not_of(" \t") + 1);
        // The stream's value is compared even when its read failed, so the lenient reader must
        // also give what the stream leaves behind, such as 0 for the empty text.
        EXPECT_TRUE(same(Details::checkedCast<float>(text), streamRead(trimmed, 0.0f).first));
        EXPECT_EQ(Details::checkedCast<int>(text), streamRead(trimmed, 0).first);
        EXPECT_EQ(Details::checkedCast<unsigned int>(text), streamRead(trimmed, 0u).first);

        float strictFloat = 42.0f;
        const auto expectedFloat = streamRead(text, 0.0f);
        // The strict reader gets the untrimmed text and must accept exactly when the stream
        // succeeds, for example on "5 " and "12abc".
        EXPECT_EQ(Details::readValueStrict(string(text), strictFloat), expectedFloat.second);
        if (expectedFloat.second)
        {
            EXPECT_TRUE(same(strictFloat, expectedFloat.first));
        }
        int strictInt = 42;
        const auto expectedInt = streamRead(text, 0);
        EXPECT_EQ(Details::readValueStrict(string(text), strictInt), expectedInt.second);
        if (expectedInt.second)
        {
            EXPECT_EQ(strictInt, expectedInt.first);
        }
    }

    // Vector texts split into fields as getline does on a stream.
    const char* const vectorTexts[] = {"1,2,3", "1,,3", "1,2", "1,2,", ",", "", "1,2,3,4", " 1, 2 ,3", "a,b,c"};
    for (const char* text : vectorTexts)
    {
        SCOPED_TRACE(text);
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        Vector3<float> expected; // the strict reader starts from zero too
        stream >> expected;
        // Starting from 9 shows any component the strict reader did not write when it accepted a
        // text.
        Vector3<float> strict(9, 9, 9);
        EXPECT_EQ(Details::readValueStrict(string(text), strict), !stream.fail());
        if (!stream.fail())
        {
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(same(strict[i], expected[i])) << i;
        }
    }
}

} // namespace

/*
 * Tests the preset text format and what presets do to a graph instance: writing a vector<Preset>
 * or one Preset to a stream, attribute encoding through Details::encodeToXmlEntities, reading with
 * parsePresets and parsePreset, and Preset::apply and Preset::fill. Small helpers build InputValue
 * records and capture stream output as std::string, so tests can compare exact bytes. The
 * PresetGraph fixture builds one GraphDesc with eight inputs, commits them and instantiates it.
 * ImageFileCallbacks installs itself as the global callbacks for its lifetime, so image values can
 * be loaded and turned back into paths. Several tests chain fill, write, read and apply to check
 * that values survive the whole round trip.
 */
#include <parvex/framework/globalcallbacks.h>
#include <parvex/framework/graphdesc.h>
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/packagedesc.h>
#include <parvex/framework/preset.h>

#include "newobject.h"
#include "presetxml.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace Parvora;
using Math::Vector2;
using Math::Vector3;

// The type the reader leaves on a value whose type attribute is missing or unreadable, and on a
// per-graph value whose uid matches no input of the graph; such values never apply.
constexpr std::uint32_t UnknownType = 65535;

// Builds one preset value by hand. The identifier is a C string, so it ends at its first NUL,
// while the value keeps the full length of the std::string.
Preset::InputValue makeValue(std::uint32_t uid, const char* identifier, std::uint32_t type, const std::string& value)
{
    Preset::InputValue input;
    input.mUid = uid;
    input.mIdentifier = identifier;
    input.mType = type;
    // Passes the length explicitly instead of relying on a terminator, so every byte of the test
    // text reaches the preset.
    input.mValue = string(value.data(), value.size());
    return input;
}

// Runs the writer under test, operator<< on vector<Preset>, and returns its exact output so tests
// can compare whole documents.
std::string written(const vector<Preset>& presets)
{
    std::ostringstream stream;
    stream << presets;
    return stream.str();
}

// Converts the library string to std::string for gtest comparisons and messages; the length is
// taken from size(), not from a terminator.
std::string std_string(const string& text)
{
    return std::string(text.data(), text.size());
}

// Compares URL, label and every value field by field, in order. The description is not compared
// because the writer does not emit it, so it cannot survive a round trip.
void expectSameValues(const Preset& expected, const Preset& actual)
{
    EXPECT_EQ(expected.mPackageUrl, actual.mPackageUrl);
    EXPECT_EQ(expected.mLabel, actual.mLabel);
    // ASSERT stops this helper before the loop can index past the shorter list.
    ASSERT_EQ(expected.mInputValues.size(), actual.mInputValues.size());
    for (std::size_t i = 0; i < expected.mInputValues.size(); ++i)
    {
        const Preset::InputValue& e = expected.mInputValues[i];
        const Preset::InputValue& a = actual.mInputValues[i];
        EXPECT_EQ(e.mUid, a.mUid) << "value " << i;
        EXPECT_EQ(e.mIdentifier, a.mIdentifier) << "value " << i;
        EXPECT_EQ(e.mType, a.mType) << "value " << i;
        EXPECT_EQ(e.mValue, a.mValue) << "value " << i;
    }
}

// ---- Writer ------------------------------------------------------------------------------

TEST(PresetWriter, WritesTheDocumentLineByLine)
{
    // The second preset stays default-constructed to show that empty pkgurl and label attributes
    // are still written.
    vector<Preset> presets(2);
    presets[0].mPackageUrl = "pkg://lib/bricks";
    presets[0].mLabel = "Worn & Torn";
    // Set only to show that the expected output has no description attribute.
    presets[0].mDescription = "never written";
    presets[0].mInputValues.push_back(makeValue(10, "$outputsize", 8, "9,9"));
    presets[0].mInputValues.push_back(makeValue(20, "roughness", 0, "0.25"));
    presets[0].mInputValues.push_back(makeValue(50, "caption", 6, "say \"hi\""));
    // The image value (type 5, as the image tests use) comes out as a filepath attribute instead
    // of value, with its angle brackets encoded.
    presets[0].mInputValues.push_back(makeValue(60, "mask", 5, "/tmp/a<b>.png"));

    // Presets are indented by one space and inputs by two. Attributes come in the order
    // identifier, uid, type, then value or filepath, and each ends with a space before the closing
    // bracket.
    const std::string expectedPresets =
        " <pvxpreset pkgurl=\"pkg://lib/bricks\" label=\"Worn &amp; Torn\" >\n"
        "  <presetinput identifier=\"$outputsize\" uid=\"10\" type=\"8\" value=\"9,9\" />\n"
        "  <presetinput identifier=\"roughness\" uid=\"20\" type=\"0\" value=\"0.25\" />\n"
        "  <presetinput identifier=\"caption\" uid=\"50\" type=\"6\" value=\"say &quot;hi&quot;\" />\n"
        "  <presetinput identifier=\"mask\" uid=\"60\" type=\"5\" filepath=\"/tmp/a&lt;b&gt;.png\" />\n"
        " </pvxpreset>\n"
        " <pvxpreset pkgurl=\"\" label=\"\" >\n"
        " </pvxpreset>\n";
    // The enclosing element carries formatversion 1.1 and a count equal to the vector size, 2
    // here.
    EXPECT_EQ(written(presets),
              "<pvxpresets formatversion=\"1.1\" count=\"2\" >\n" + expectedPresets + "</pvxpresets>\n");

    // A single Preset written alone gives only its own lines, with no enclosing pvxpresets
    // element.
    std::ostringstream single;
    single << presets[1];
    EXPECT_EQ(single.str(), " <pvxpreset pkgurl=\"\" label=\"\" >\n </pvxpreset>\n");
}

TEST(PresetWriter, EmptyVectorGivesOpeningAndClosingLines)
{
    // With no presets the count is 0 and only the opening and closing lines remain.
    EXPECT_EQ(written(vector<Preset>()), "<pvxpresets formatversion=\"1.1\" count=\"0\" >\n</pvxpresets>\n");
}

// Groups digits by threes with a comma, as some locales do.
struct GroupingPunctuation : std::numpunct<char>
{
    char do_thousands_sep() const override { return ','; }
    // The grouping string "\3" means groups of three digits, so a stream using this facet would
    // normally print 4000000000 as 4,000,000,000.
    std::string do_grouping() const override { return "\3"; }
};

// The writer must produce the same bytes whatever locale, base, fill or width the caller left on
// the stream.
TEST(PresetWriter, NumbersAreDecimalWhateverTheStreamState)
{
    vector<Preset> presets(1);
    presets[0].mLabel = "big";
    // 4000000000 is above the largest signed 32-bit value, so this also checks that the uid is
    // written as an unsigned number in full.
    presets[0].mInputValues.push_back(makeValue(4000000000u, "a", 10, "1,2,3,4"));
    presets[0].mInputValues.push_back(makeValue(1234, "b", 0, "0.5"));
    const std::string plain = written(presets);
    ASSERT_NE(plain.find("uid=\"4000000000\" type=\"10\""), std::string::npos) << plain;

    std::ostringstream stream;
    stream.imbue(std::locale(std::locale::classic(), new GroupingPunctuation));
    // Each of these would change a number: in hex with showbase and uppercase, 1234 prints as
    // 0X4D2, and setw(80) would pad the first field with '*'.
    stream << std::hex << std::showbase << std::uppercase << std::setfill('*') << std::setw(80);
    stream << presets;
    // Equal to the output from a fresh stream, so none of the settings above leaked into the
    // document.
    EXPECT_EQ(stream.str(), plain);
    // The stream's own settings are left as they were.
    EXPECT_TRUE(stream.flags() & std::ios_base::hex);
}

// ---- Attribute encoding ------------------------------------------------------------------

TEST(PresetEncoding, EncodesAttributeText)
{
    // The encoder's rules, case by case. An ampersand stays as it is only when it starts a
    // reference of the form &#x, lower-case x, one or more hex digits, then a semicolon, naming a
    // valid character. NUL, U+FFFE, surrogates and code points above U+10FFFF do not count.
    // Decimal references and &#X are encoded. The markup characters < > " ' become named entities.
    // Bytes 1 to 31 become two-digit upper-case hex references. Bytes from 128 up are copied
    // unchanged. The input ends at its first NUL.
    const struct
    {
        std::string text;
        std::string encoded;
        const char* what;
    } cases[] = {
        {"plain text", "plain text", "nothing to encode"},
        {"a&b", "a&amp;b", "ampersand"},
        {"&amp;", "&amp;amp;", "an entity is text, not markup"},
        {"&#x41;", "&#x41;", "well-formed hexadecimal reference kept"},
        {"x&#x1F600;y", "x&#x1F600;y", "reference above the basic plane kept"},
        {"&#xe9;&", "&#xe9;&amp;", "lower-case digits kept, trailing ampersand encoded"},
        {"&#x41", "&amp;#x41", "reference without semicolon"},
        {"&#x4", "&amp;#x4", "reference cut by the end of the text"},
        {"&#x;", "&amp;#x;", "reference without digits"},
        {"&#xZZ;", "&amp;#xZZ;", "reference with non-hexadecimal digits"},
        {"&#x4 1;", "&amp;#x4 1;", "blank inside a reference"},
        {"&#x41<;", "&amp;#x41&lt;;", "markup inside a reference"},
        {"&#x0;", "&amp;#x0;", "reference to NUL"},
        {"&#xFFFE;", "&amp;#xFFFE;", "reference to a non-character"},
        {"&#xD800;", "&amp;#xD800;", "reference to a surrogate"},
        {"&#x110000;", "&amp;#x110000;", "reference beyond Unicode"},
        {"&#x0000000000041;", "&#x0000000000041;", "leading zeros kept"},
        {"&#x100000041;", "&amp;#x100000041;", "no wrap-around on long references"},
        {"&#X41;", "&amp;#X41;", "upper-case x is no hexadecimal reference"},
        {"&#65;", "&amp;#65;", "decimal reference"},
        {"<a href='x'>\"q\"</a>", "&lt;a href=&apos;x&apos;&gt;&quot;q&quot;&lt;/a&gt;", "markup characters"},
        {std::string("\x01\x09\x0A\x0D\x1F", 5), "&#x01;&#x09;&#x0A;&#x0D;&#x1F;", "control bytes"},
        {"\xC3\xA9\x80\xFF", "\xC3\xA9\x80\xFF", "bytes from 128 up copied"},
        {std::string("ab\0<cd", 6), "ab", "text ends at its first NUL"},
        {"", "", "empty"},
    };
    // Each input is built with data() and size(), so the NUL case really contains a NUL; the
    // result "ab" shows the encoder stops there.
    for (const auto& c : cases)
        EXPECT_EQ(std_string(Details::encodeToXmlEntities(string(c.text.data(), c.text.size()))), c.encoded)
            << c.what;
}

// ---- Reading -----------------------------------------------------------------------------

TEST(PresetReader, RoundTripKeepsEveryField)
{
    // Every byte from 1 to 31, each of which the writer must turn into a character reference.
    std::string allControls;
    for (char c = 1; c < 32; ++c)
        allControls += c;
    // Texts that touch every encoding rule, including look-alike references that must be read back
    // literally and an empty string.
    const std::string texts[] = {
        "Worn & Torn",
        "say \"hi\" and 'bye'",
        "<tag attr=\"v\"/>",
        allControls,
        "caf\xC3\xA9 \x80\xFF",
        "&#xZZ; &#x41 &#x; &#X41; &#65; &amp;",
        "  leading and trailing blanks  ",
        "",
    };
    vector<Preset> presets;
    std::uint32_t uid = 1;
    for (const std::string& text : texts)
    {
        Preset preset;
        preset.mPackageUrl = string(text.data(), text.size());
        preset.mLabel = string(text.data(), text.size());
        // The same text serves as identifier and as a string value (type 6), so both attribute
        // kinds go through encoding and decoding.
        preset.mInputValues.push_back(makeValue(uid++, text.c_str(), 6, text));
        // Type 5 sends the same text through the filepath attribute instead of value.
        preset.mInputValues.push_back(makeValue(uid++, "image", 5, text));
        // 0xFFFFFFFF is the largest uid a 32-bit field can hold; it must come back unchanged.
        preset.mInputValues.push_back(makeValue(0xFFFFFFFFu, "vector", 3, "1,0.5,0,-2"));
        presets.push_back(preset);
    }

    const std::string document = written(presets);
    vector<Preset> read;
    ASSERT_TRUE(parsePresets(read, document.c_str())) << document;
    ASSERT_EQ(read.size(), presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE(i);
        expectSameValues(presets[i], read[i]);
    }
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(written(read), document);
}

TEST(PresetReader, HexadecimalReferenceReadsBackAsItsCharacter)
{
    vector<Preset> presets(1);
    // Well-formed hex references are kept by the writer; the reader then decodes them, 41 to A, 7A
    // to z and 00000042 to B.
    presets[0].mLabel = "&#x41;&#x7A;&#x00000042;";
    const std::string document = written(presets);
    EXPECT_NE(document.find("label=\"&#x41;&#x7A;&#x00000042;\""), std::string::npos) << document;
    vector<Preset> read;
    ASSERT_TRUE(parsePresets(read, document.c_str()));
    EXPECT_EQ(read[0].mLabel, std::string("AzB"));
}

// For type 5 the reader takes only filepath: with no filepath the value is empty even when a value
// attribute is present. Other types ignore filepath.
TEST(PresetReader, ImageValuesUseTheFilepathAttribute)
{
    const char* document =
        "<pvxpresets>"
        " <pvxpreset label=\"p\">"
        "  <presetinput identifier=\"a\" uid=\"1\" type=\"5\" value=\"/ignored.png\" />"
        "  <presetinput identifier=\"b\" uid=\"2\" type=\"5\" filepath=\"/used.png\" value=\"/ignored.png\" />"
        "  <presetinput identifier=\"c\" uid=\"3\" type=\"0\" filepath=\"/ignored.png\" value=\"0.5\" />"
        " </pvxpreset>"
        "</pvxpresets>";
    vector<Preset> read;
    ASSERT_TRUE(parsePresets(read, document));
    ASSERT_EQ(read[0].mInputValues.size(), 3u);
    EXPECT_EQ(read[0].mInputValues[0].mValue, std::string());
    EXPECT_EQ(read[0].mInputValues[1].mValue, std::string("/used.png"));
    EXPECT_EQ(read[0].mInputValues[2].mValue, std::string("0.5"));
}

// Missing or non-numeric attributes leave defaults rather than failing the read: uid 0, empty
// identifier and value, and UnknownType for the type.
TEST(PresetReader, MissingOrUnreadableAttributes)
{
    const char* document =
        "<pvxpresets>"
        " <pvxpreset description=\"about\">"
        "  <presetinput />"
        "  <presetinput uid=\"x7\" type=\"float\" identifier=\"n\" value=\"v\" />"
        "  <presetinput uid=\" 42 \" type=\"4\" />"
        "  <other uid=\"9\" />"
        " </pvxpreset>"
        "</pvxpresets>";
    vector<Preset> read;
    ASSERT_TRUE(parsePresets(read, document));
    const Preset& preset = read[0];
    EXPECT_EQ(preset.mPackageUrl, std::string());
    EXPECT_EQ(preset.mLabel, std::string());
    EXPECT_EQ(preset.mDescription, std::string("about"));
    ASSERT_EQ(preset.mInputValues.size(), 3u);
    const struct
    {
        std::uint32_t uid;
        const char* identifier;
        std::uint32_t type;
        const char* value;
    } expected[] = {{0, "", UnknownType, ""}, {0, "n", UnknownType, "v"}, {42, "", 4, ""}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(preset.mInputValues[i].mUid, expected[i].uid) << i;
        EXPECT_EQ(preset.mInputValues[i].mIdentifier, std::string(expected[i].identifier)) << i;
        EXPECT_EQ(preset.mInputValues[i].mType, expected[i].type) << i;
        EXPECT_EQ(preset.mInputValues[i].mValue, std::string(expected[i].value)) << i;
    }
}

// On every failing input parsePresets returns false and leaves the vector as it was: still one
// preset, still labelled "kept".
TEST(PresetReader, MalformedDocumentsAddNothing)
{
    const struct
    {
        const char* text;
        const char* what;
    } cases[] = {
        {nullptr, "no text"},
        {"", "empty text"},
        {"<pvxpresets><pvxpreset label=\"a\"></pvxpresets>", "unclosed element"},
        {"<pvxpresets><pvxpreset label=\"a></pvxpreset></pvxpresets>", "unclosed attribute"},
        {"<pvxpresets><pvxpreset label=\"a&#xZZ;\"/></pvxpresets>", "bad character reference"},
        {"<presets><pvxpreset label=\"a\"/></presets>", "no pvxpresets element"},
        {"<root><pvxpresets><pvxpreset label=\"a\"/></pvxpresets></root>", "pvxpresets not at the top"},
        {"<pvxpresets formatversion=\"1.1\" count=\"1\" ></pvxpresets>", "no pvxpreset children"},
        {"<pvxpresets><preset label=\"a\"/></pvxpresets>", "children of another name"},
    };
    for (const auto& c : cases)
    {
        vector<Preset> presets(1);
        presets[0].mLabel = "kept";
        EXPECT_FALSE(parsePresets(presets, c.text)) << c.what;
        ASSERT_EQ(presets.size(), 1u) << c.what;
        EXPECT_EQ(presets[0].mLabel, std::string("kept")) << c.what;
    }
}

TEST(PresetReader, DeeplyNestedFilesAreRefusedWithoutExhaustingTheStack)
{
    // A preset file is outside input: a few hundred kilobytes of nesting must not crash the reader.
    std::string text = "<pvxpresets><pvxpreset label=\"a\">";
    // 300000 nested elements is far deeper than any preset file and deep enough that a reader
    // recursing once per level could overflow the stack.
    const std::size_t depth = 300000;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<x>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</x>";
    text += "</pvxpreset></pvxpresets>";
    vector<Preset> presets;
    EXPECT_FALSE(parsePresets(presets, text.c_str()));
    EXPECT_TRUE(presets.empty());
    Preset preset;
    // The offset skips the 12 characters of "<pvxpresets>", so parsePreset sees the same nesting
    // starting at its pvxpreset element.
    EXPECT_FALSE(parsePreset(preset, text.c_str() + std::string("<pvxpresets>").size()));
}

// A successful read appends after what the vector already holds and reads only the first
// pvxpresets element. A leading declaration and comment are accepted, and elements of other names
// between presets are skipped.
TEST(PresetReader, AppendsAfterPresetsAlreadyHeld)
{
    vector<Preset> presets(1);
    presets[0].mLabel = "first";
    const char* document = "<?xml version=\"1.0\"?><!-- saved -->"
                           "<pvxpresets><pvxpreset label=\"second\"/><ignored/><pvxpreset label=\"third\"/></pvxpresets>"
                           "<pvxpresets><pvxpreset label=\"not read\"/></pvxpresets>";
    EXPECT_TRUE(parsePresets(presets, document));
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].mLabel, std::string("first"));
    EXPECT_EQ(presets[1].mLabel, std::string("second"));
    EXPECT_EQ(presets[2].mLabel, std::string("third"));
}

// parsePreset accepts only a pvxpreset at the top level. When the preset sits inside pvxpresets,
// the text is truncated, or there is no text, it returns false and leaves the target untouched.
TEST(PresetReader, ParsePresetReadsTheFirstTopLevelPreset)
{
    Preset preset;
    EXPECT_TRUE(parsePreset(preset, "<pvxpreset pkgurl=\"u\" label=\"one\"><presetinput uid=\"3\" type=\"4\" "
                                    "identifier=\"level\" value=\"2\"/></pvxpreset>"));
    EXPECT_EQ(preset.mPackageUrl, std::string("u"));
    EXPECT_EQ(preset.mLabel, std::string("one"));
    ASSERT_EQ(preset.mInputValues.size(), 1u);
    EXPECT_EQ(preset.mInputValues[0].mType, 4u);

    Preset untouched;
    EXPECT_FALSE(parsePreset(untouched, "<pvxpresets><pvxpreset label=\"nested\"/></pvxpresets>"));
    EXPECT_FALSE(parsePreset(untouched, "<pvxpreset"));
    EXPECT_FALSE(parsePreset(untouched, nullptr));
    EXPECT_TRUE(untouched.mLabel.empty());
}

// ---- Graph instances ---------------------------------------------------------------------

template <class T>
InputDescPtr makeNumeric(std::uint32_t uid, const char* identifier, const T& defaultValue)
{
    // Builds a numerical input description for element type T with the given uid, identifier and
    // default, and hands it to an InputDescPtr.
    auto* desc = Details::newObject<InputDescNumerical<T>>();
    desc->mUid = uid;
    desc->mIdentifier = identifier;
    desc->mDefaultValue = defaultValue;
    return InputDescPtr(desc);
}

InputDescPtr makeString(std::uint32_t uid, const char* identifier, const char* defaultValue)
{
    auto* desc = Details::newObject<InputDescString>();
    desc->mUid = uid;
    desc->mIdentifier = identifier;
    desc->mDefaultValue = defaultValue;
    return InputDescPtr(desc);
}

InputDescPtr makeImage(std::uint32_t uid, const char* identifier)
{
    // Image descriptions get no default value; only uid and identifier are set.
    auto* desc = Details::newObject<InputDescImage>();
    desc->mUid = uid;
    desc->mIdentifier = identifier;
    return InputDescPtr(desc);
}

// Loads "image files" as 1 x 1 images and remembers the path of each image it made.
class ImageFileCallbacks : public GlobalCallbacks
{
public:
    // Saves whatever global callbacks were installed and installs this object; the destructor puts
    // the saved one back. Nested instances must therefore end in reverse order of creation, as
    // locals in a scope do.
    ImageFileCallbacks() : mPrevious(GlobalCallbacks::mInstance) { GlobalCallbacks::setInstance(this); }
    ~ImageFileCallbacks() override { GlobalCallbacks::setInstance(mPrevious); }

    // Counts each load and creates a 1 x 1 image from a zeroed texture record. It records the path
    // under the image's address and sets the image on the input.
    void loadInputImage(InputInstanceImage& input, const string& filePath) override
    {
        ++mLoads;
        ParvexTexture_ texture{};
        texture.width = 1;
        texture.height = 1;
        texture.format = 0;
        shared_ptr<InputImage> image = InputImage::create(texture, 0);
        // ASSERT in a void function returns early, so a failed create sets no image and records no
        // path.
        ASSERT_TRUE(image);
        mPaths[image.get()] = std_string(filePath);
        input.setImage(image);
    }

    // Looks the image up by address; an image this object did not create gives an empty string,
    // which fill treats as having no value.
    string getImageFilepath(const InputImage& image) override
    {
        const auto found = mPaths.find(&image);
        return found == mPaths.end() ? string() : string(found->second.c_str());
    }

    // Number of images loaded through this object, read by tests to see whether apply went through
    // it.
    int mLoads = 0;

private:
    GlobalCallbacks* mPrevious;
    // Image address to the path it was loaded from; lets fill turn an image back into the path
    // that was applied.
    std::map<const InputImage*, std::string> mPaths;
};

using GraphInstancePtr = shared_ptr<GraphInstance>;

// A hand-built graph of every input kind, with two inputs sharing an identifier.
class PresetGraph : public ::testing::Test
{
protected:
    // Indices into mInstance->getInputs(). They must follow the push order in the constructor;
    // InputCount is the number of inputs, 8.
    enum Position
    {
        OutputSize,
        Roughness,
        Tint,
        Level,
        Caption,
        Mask,
        TwinA,
        TwinB,
        InputCount
    };

    // Builds the one graph: sets its parent before adding inputs, commits the inputs, then creates
    // the instance from the shared description.
    PresetGraph()
    {
        mPackage.mGraphs.emplace_back();
        GraphDesc& graph = mPackage.mGraphs.back();
        graph.setParent(mPackage.mCore);
        graph.mPkgUrl = "pkg://lib/bricks?dependency=1";
        graph.mInputs.push_back(makeNumeric(10, "$outputsize", Vector2<int>(8, 8)));
        graph.mInputs.push_back(makeNumeric(20, "roughness", 0.5f));
        graph.mInputs.push_back(makeNumeric(30, "tint", Vector3<float>(1.0f, 0.5f, 0.0f)));
        graph.mInputs.push_back(makeNumeric(40, "level", 1));
        graph.mInputs.push_back(makeString(50, "caption", "hello"));
        graph.mInputs.push_back(makeImage(60, "mask"));
        // The two "twin" inputs are pushed with uid 81 before uid 80, so input order and uid order
        // disagree. Tests use this to show that identifier fallback takes the first in input
        // order.
        graph.mInputs.push_back(makeNumeric(81, "twin", 0.0f));
        graph.mInputs.push_back(makeNumeric(80, "twin", 0.0f));
        // Commits the inputs before any instance exists; the per-graph reader test shows the uid
        // index, mInputsByUid, is part of the committed graph.
        graph.commitInputs();
        mInstance = GraphInstance::create(mPackage.shareGraph(mPackage.mGraphs.size() - 1));
    }

    // The graph built by the constructor, which is always the last one in the package.
    const GraphDesc& graph() const { return mPackage.mGraphs.back(); }

    template <class T>
    InputInstanceNumerical<T>& numeric(Position position)
    {
        // The position and T must agree with the type the constructor gave that input; a mismatch
        // is reported through EXPECT_NE.
        auto* input = dynamic_cast<InputInstanceNumerical<T>*>(mInstance->getInputs()[position].get());
        EXPECT_NE(input, nullptr);
        return *input;
    }
    // A reference dynamic_cast throws std::bad_cast if the position ever holds another input kind.
    InputInstanceString& text() { return dynamic_cast<InputInstanceString&>(*mInstance->getInputs()[Caption]); }
    InputInstanceImage& image() { return dynamic_cast<InputInstanceImage&>(*mInstance->getInputs()[Mask]); }

    // Moves every input away from its default.
    void changeEverything(ImageFileCallbacks& callbacks)
    {
        numeric<Vector2<int>>(OutputSize).setValue(Vector2<int>(10, 10));
        numeric<float>(Roughness).setValue(0.75f);
        numeric<Vector3<float>>(Tint).setValue(Vector3<float>(0.0f, 0.0f, 1.0f));
        numeric<int>(Level).setValue(3);
        text().setString("changed");
        // Loads through the callbacks, not setImage, so the path is recorded and fill can later
        // find it.
        callbacks.loadInputImage(image(), "/textures/mask.png");
        numeric<float>(TwinA).setValue(2.0f);
        // The twins get different values so tests can tell which of them a preset reached.
        numeric<float>(TwinB).setValue(4.0f);
    }

    PackageDesc mPackage;
    GraphInstancePtr mInstance;
};

// A uid match wins even when the identifier is wrong or empty. Vector values are written as
// comma-separated components, e.g. "11,12" for the output size.
TEST_F(PresetGraph, ApplySetsInputsByUid)
{
    Preset preset;
    preset.mInputValues.push_back(makeValue(20, "other name", 0, "0.25"));
    preset.mInputValues.push_back(makeValue(30, "", 2, "0.1,0.2,0.3"));
    preset.mInputValues.push_back(makeValue(50, "caption", 6, "new text"));
    preset.mInputValues.push_back(makeValue(10, "$outputsize", 8, "11,12"));
    EXPECT_TRUE(preset.apply(*mInstance, Preset::KeepOthers));
    EXPECT_EQ(numeric<float>(Roughness).getValue(), 0.25f);
    EXPECT_EQ(numeric<Vector3<float>>(Tint).getValue(), Vector3<float>(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(text().getString(), std::string("new text"));
    EXPECT_EQ(numeric<Vector2<int>>(OutputSize).getValue(), Vector2<int>(11, 12));
}

TEST_F(PresetGraph, ApplyFallsBackToTheFirstInputWithTheIdentifier)
{
    Preset preset;
    // Uids 999, 998 and 997 match no input, so each value falls back to its identifier. "nothing"
    // matches neither, yet apply still returns true because others matched.
    preset.mInputValues.push_back(makeValue(999, "roughness", 0, "0.125"));
    preset.mInputValues.push_back(makeValue(998, "twin", 0, "6"));
    preset.mInputValues.push_back(makeValue(997, "nothing", 0, "1"));
    EXPECT_TRUE(preset.apply(*mInstance, Preset::KeepOthers));
    EXPECT_EQ(numeric<float>(Roughness).getValue(), 0.125f);
    // Both inputs are named "twin": the first in input order wins, whatever their uids.
    EXPECT_EQ(numeric<float>(TwinA).getValue(), 6.0f);
    EXPECT_EQ(numeric<float>(TwinB).getValue(), 0.0f);
}

TEST_F(PresetGraph, ApplySkipsValuesOfAnotherType)
{
    // Moved away from its default of 1 so the reset by ResetOthers can be seen.
    numeric<int>(Level).setValue(2);
    Preset preset;
    // The uid names the float "roughness"; the identifier names the int "level", which has the
    // value's type, but a uid match never falls back to the identifier.
    preset.mInputValues.push_back(makeValue(20, "level", 4, "7"));
    // No uid match, and the identifier's input has another type.
    preset.mInputValues.push_back(makeValue(999, "caption", 0, "1"));
    // Values read without their input keep type 65535 and never apply.
    preset.mInputValues.push_back(makeValue(999, "level", UnknownType, "7"));
    // No value matched any input, so apply returns false, yet ResetOthers still runs.
    EXPECT_FALSE(preset.apply(*mInstance, Preset::ResetOthers));
    EXPECT_EQ(numeric<float>(Roughness).getValue(), 0.5f);
    // Nothing matched, so ResetOthers returned "level" to its default.
    EXPECT_EQ(numeric<int>(Level).getValue(), 1);
    EXPECT_EQ(text().getString(), std::string("hello"));
}

TEST_F(PresetGraph, ResetOthersAndKeepOthers)
{
    Preset preset;
    // Matched by uid 20 and identifier alike, so this value is applied in both modes.
    preset.mInputValues.push_back(makeValue(20, "roughness", 0, "0.25"));
    // Refused text: the input keeps its value but counts as set, so it is not reset either.
    preset.mInputValues.push_back(makeValue(40, "level", 4, "not a number"));

    const struct
    {
        Preset::ApplyMode mode;
        bool othersKept;
    } modes[] = {{Preset::ResetOthers, false}, {Preset::KeepOthers, true}};
    // Runs once per mode from the same changed state. ResetOthers returns unmatched non-image
    // inputs to their defaults, and KeepOthers leaves them as they were.
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        // Installed for this iteration only and uninstalled at the end of the loop body.
        ImageFileCallbacks callbacks;
        changeEverything(callbacks);
        EXPECT_TRUE(preset.apply(*mInstance, m.mode));
        EXPECT_EQ(numeric<float>(Roughness).getValue(), 0.25f);
        EXPECT_EQ(numeric<int>(Level).getValue(), 3);
        // Image inputs are never reset.
        EXPECT_TRUE(image().getImage());
        EXPECT_EQ(numeric<Vector2<int>>(OutputSize).isNonDefault(), m.othersKept);
        EXPECT_EQ(numeric<Vector3<float>>(Tint).isNonDefault(), m.othersKept);
        EXPECT_EQ(text().isNonDefault(), m.othersKept);
        EXPECT_EQ(numeric<float>(TwinA).isNonDefault(), m.othersKept);
        EXPECT_EQ(numeric<float>(TwinB).isNonDefault(), m.othersKept);
        // Clears the image while this iteration's callbacks are still installed; the next
        // iteration loads a fresh one.
        image().reset();
    }
}

// Image values reach the input only through the global callbacks. A filled preset gets the path
// back from getImageFilepath and writes it as filepath.
TEST_F(PresetGraph, ImageValuesGoThroughTheInstalledCallbacks)
{
    Preset preset;
    preset.mInputValues.push_back(makeValue(60, "mask", 5, "/textures/a.png"));
    {
        // The default callbacks load nothing; the value still counts as matched.
        EXPECT_TRUE(preset.apply(*mInstance, Preset::KeepOthers));
        EXPECT_FALSE(image().getImage());
    }
    ImageFileCallbacks callbacks;
    // With callbacks installed, the same value now loads exactly one image.
    EXPECT_TRUE(preset.apply(*mInstance, Preset::KeepOthers));
    EXPECT_EQ(callbacks.mLoads, 1);
    ASSERT_TRUE(image().getImage());

    Preset filled;
    // Only the image differs from its default after the earlier applies, so fill yields exactly
    // one value.
    filled.fill(*mInstance);
    ASSERT_EQ(filled.mInputValues.size(), 1u);
    EXPECT_EQ(filled.mInputValues[0].mType, 5u);
    EXPECT_EQ(filled.mInputValues[0].mValue, std::string("/textures/a.png"));
    vector<Preset> presets(1, filled);
    EXPECT_NE(written(presets).find("type=\"5\" filepath=\"/textures/a.png\" />"), std::string::npos);
}

// With every input at its default, fill adds no values. It only copies the graph's package URL and
// leaves the label and values already present.
TEST_F(PresetGraph, FillOnAFreshInstanceOnlySetsThePackageUrl)
{
    Preset preset;
    preset.mLabel = "mine";
    preset.mInputValues.push_back(makeValue(1, "held", 0, "1"));
    preset.fill(*mInstance);
    EXPECT_EQ(preset.mPackageUrl, std::string("pkg://lib/bricks?dependency=1"));
    EXPECT_EQ(preset.mLabel, std::string("mine"));
    ASSERT_EQ(preset.mInputValues.size(), 1u);
    EXPECT_EQ(preset.mInputValues[0].mIdentifier, std::string("held"));
}

TEST_F(PresetGraph, FillTakesNonDefaultValuesInInputOrder)
{
    // Tint and level move away from their defaults. For the twins only TwinB changes, so the value
    // carries uid 80.
    numeric<Vector3<float>>(Tint).setValue(Vector3<float>(0.25f, 1.0f, -2.0f));
    numeric<int>(Level).setValue(-4);
    numeric<float>(TwinB).setValue(1e-5f);
    // A non-default empty string gives no value.
    text().setString("");
    // Without installed callbacks an image gives no file path and so no value.
    image().setImage(InputImage::create(ParvexTexture_{nullptr, 1, 1, 0, 0, 1, 0}, 0));

    Preset preset;
    preset.fill(*mInstance);
    // Values follow input order, not uid order. Components are joined by commas, and floats print
    // in shortest form, e.g. 1e-5f gives "1e-05".
    const Preset::InputValue expected[] = {
        makeValue(30, "tint", 2, "0.25,1,-2"),
        makeValue(40, "level", 4, "-4"),
        makeValue(80, "twin", 0, "1e-05"),
    };
    ASSERT_EQ(preset.mInputValues.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(preset.mInputValues[i].mUid, expected[i].mUid) << i;
        EXPECT_EQ(preset.mInputValues[i].mIdentifier, expected[i].mIdentifier) << i;
        EXPECT_EQ(preset.mInputValues[i].mType, expected[i].mType) << i;
        EXPECT_EQ(preset.mInputValues[i].mValue, expected[i].mValue) << i;
    }
}

// Full round trip of all eight inputs, including a caption with quotes, ampersand and angle
// brackets, into a fresh instance of the same description.
TEST_F(PresetGraph, FillWriteReadApplyRestoresTheValues)
{
    ImageFileCallbacks callbacks;
    changeEverything(callbacks);
    text().setString("a \"quoted\" & <marked> text");
    Preset preset;
    preset.mLabel = "all";
    preset.fill(*mInstance);
    ASSERT_EQ(preset.mInputValues.size(), std::size_t(InputCount));

    const std::string document = written(vector<Preset>(1, preset));
    vector<Preset> read;
    ASSERT_TRUE(parsePresets(read, document.c_str()));

    GraphInstancePtr fresh = GraphInstance::create(mInstance->shareDesc());
    // ResetOthers on a fresh instance changes nothing extra here, since every input has a value in
    // the preset.
    EXPECT_TRUE(read[0].apply(*fresh, Preset::ResetOthers));
    for (std::size_t i = 0; i < InputCount; ++i)
    {
        const InputInstanceBase& before = *mInstance->getInputs()[i];
        const InputInstanceBase& after = *fresh->getInputs()[i];
        // Numeric inputs are compared through their string form, which covers every numeric type
        // with one comparison.
        if (const auto* numericBefore = dynamic_cast<const InputInstanceNumericalBase*>(&before))
        {
            EXPECT_EQ(numericBefore->getValueAsString(),
                      dynamic_cast<const InputInstanceNumericalBase&>(after).getValueAsString())
                << i;
        }
    }
    EXPECT_EQ(dynamic_cast<const InputInstanceString&>(*fresh->getInputs()[Caption]).getString(),
              std::string("a \"quoted\" & <marked> text"));
    const auto& freshImage = dynamic_cast<const InputInstanceImage&>(*fresh->getInputs()[Mask]).getImage();
    ASSERT_TRUE(freshImage);
    // The fresh image was loaded through the callbacks during apply, so its recorded path is the
    // one originally loaded.
    EXPECT_EQ(callbacks.getImageFilepath(*freshImage), std::string("/textures/mask.png"));
}

// Per-graph reading resolves each value against the given graph. It replaces each preset's package
// URL with the graph's, including a preset that had no pkgurl. A known uid takes the graph's
// identifier and type, and the value is chosen by that type.
TEST_F(PresetGraph, PerGraphPresetsTakeTheGraphsInputs)
{
    TiXmlDocument document;
    document.Parse("<pvxpresets>"
                   " <pvxpreset pkgurl=\"pkg://elsewhere\" label=\"Mossy\" description=\"green\">"
                   "  <presetinput identifier=\"wrong\" uid=\"40\" type=\"0\" value=\"5\" />"
                   "  <presetinput identifier=\"mask\" uid=\"60\" type=\"6\" value=\"/v.png\" filepath=\"/f.png\" />"
                   "  <presetinput identifier=\"level\" uid=\"12345\" type=\"4\" value=\"6\" />"
                   " </pvxpreset>"
                   " <pvxpreset label=\"Second\" />"
                   "</pvxpresets>");
    ASSERT_FALSE(document.Error());

    vector<Preset> presets(1);
    // Appends after the one preset already held, giving three.
    Details::parsePresets(presets, document.FirstChildElement("pvxpresets"), &graph());
    ASSERT_EQ(presets.size(), 3u);
    const Preset& mossy = presets[1];
    EXPECT_EQ(mossy.mPackageUrl, std::string("pkg://lib/bricks?dependency=1"));
    EXPECT_EQ(presets[2].mPackageUrl, std::string("pkg://lib/bricks?dependency=1"));
    EXPECT_EQ(mossy.mLabel, std::string("Mossy"));
    EXPECT_EQ(mossy.mDescription, std::string("green"));
    ASSERT_EQ(mossy.mInputValues.size(), 3u);
    // Uid 40 belongs to "level", so the file's "wrong" identifier and type 0 are replaced by
    // "level" and 4, and the value "5" is kept.
    EXPECT_EQ(mossy.mInputValues[0].mIdentifier, std::string("level"));
    EXPECT_EQ(mossy.mInputValues[0].mType, 4u);
    EXPECT_EQ(mossy.mInputValues[0].mValue, std::string("5"));
    EXPECT_EQ(mossy.mInputValues[1].mIdentifier, std::string("mask"));
    // The graph says uid 60 is an image, type 5, so the file's type 6 is ignored and the value
    // comes from filepath.
    EXPECT_EQ(mossy.mInputValues[1].mType, 5u);
    EXPECT_EQ(mossy.mInputValues[1].mValue, std::string("/f.png"));
    // Uid 12345 matches nothing, so the identifier "level" written in the file is dropped and the
    // type becomes UnknownType.
    EXPECT_EQ(mossy.mInputValues[2].mIdentifier, std::string());
    EXPECT_EQ(mossy.mInputValues[2].mType, UnknownType);

    // The unknown uid never applies, not even through the identifier it was written with.
    Preset unknownOnly;
    unknownOnly.mInputValues.push_back(mossy.mInputValues[2]);
    // No value matched, so apply returns false.
    EXPECT_FALSE(unknownOnly.apply(*mInstance, Preset::KeepOthers));
    EXPECT_TRUE(mossy.apply(*mInstance, Preset::KeepOthers));
    // Only the first value reached an input; the mask value found no callbacks installed and
    // loaded nothing.
    EXPECT_EQ(numeric<int>(Level).getValue(), 5);

    // A null element adds nothing.
    Details::parsePresets(presets, nullptr, &graph());
    EXPECT_EQ(presets.size(), 3u);
}

TEST_F(PresetGraph, PerGraphPresetsBeforeTheUidIndexIsBuilt)
{
    // A copy of the committed graph with its uid index emptied, to check that per-graph reading
    // still resolves uids without it.
    GraphDesc uncommitted(graph());
    uncommitted.mInputsByUid.clear();
    TiXmlDocument document;
    document.Parse("<pvxpresets><pvxpreset><presetinput uid=\"80\" value=\"3\"/><presetinput uid=\"77\"/>"
                   "</pvxpreset></pvxpresets>");
    vector<Preset> presets;
    Details::parsePresets(presets, document.FirstChildElement("pvxpresets"), &uncommitted);
    ASSERT_EQ(presets.size(), 1u);
    ASSERT_EQ(presets[0].mInputValues.size(), 2u);
    // Uid 80 is TwinB, the second "twin", so the type 0 comes from the graph even though the file
    // gave none. Uid 77 matches nothing and gets UnknownType.
    EXPECT_EQ(presets[0].mInputValues[0].mIdentifier, std::string("twin"));
    EXPECT_EQ(presets[0].mInputValues[0].mType, 0u);
    EXPECT_EQ(presets[0].mInputValues[1].mType, UnknownType);
}

} // namespace

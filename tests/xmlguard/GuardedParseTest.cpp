/*
 * Checks xmlguard::parse against TinyXML's own reading. It must refuse malformed text without
 * reading past the caller's terminating NUL, and refuse text nested one level past MaxNesting
 * before any tree is built. It must report the line and reason of a refusal, and, with
 * References::Utf8, write character references as UTF-8 while leaving every other byte alone. Each
 * test hands a TiXmlDocument and a text (a std::string, a C string or an EndOfPageText copy) to
 * parse, then reads the Result's status, line and reason, or the tree left in the document.
 */
#include "xmlguard/GuardedXml.h"

#include "EndOfPageText.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace
{

using xmlguard::References;
using xmlguard::MaxNesting;
using xmlguard::Status;

// Joins count copies of text; a count of 0 gives the empty string.
std::string repeat(const std::string& text, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// Texts whose last bytes begin a UTF-8 sequence that the text does not finish: TinyXML's UTF-8
// stepping walks over their terminating NUL. Each sits right before an inaccessible page.
TEST(GuardedXml, NeverReadsPastTheEndOfTheText)
{
    // The unfinished sequence sits in different places: after a declaration, after a byte-order
    // mark, with no prologue at all, inside an attribute value, after a reference's start, inside
    // CDATA and inside a comment.
    const char* const texts[] = {
        "<?xml?><a>\xC3",
        "<?xml?><a>\xE2\x82",
        "<?xml?><a>\xF0\x9F\x98",
        "<?xml?><a b=\"\xF0",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>text\xE2",
        "\xEF\xBB\xBF<a>\xC3",
        "\xEF\xBB\xBF<a b='\xE0\xA0",
        "<?xml?><a>&#x\xC3",
        "<?xml?><a><![CDATA[\xC3",
        "<?xml?><a><!--\xF0",
        "<a>\xC3",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Every text is tried in both reference modes, and each must come back Malformed with a
        // reason, never ok.
        for (References references : {References::AsTinyXml, References::Utf8})
        {
            // The copy is made anew in each round, so a read one byte past its NUL faults and ends
            // the run rather than passing unnoticed.
            const EndOfPageText guarded(text);
            TiXmlDocument document;
            const xmlguard::Result result = xmlguard::parse(document, guarded.c_str(), references);
            EXPECT_EQ(result.status, Status::Malformed);
            EXPECT_FALSE(result.reason.empty());
        }
    }
}

TEST(GuardedXml, WellFormedTextsParseAsTinyXmlReadsThem)
{
    // An entity in an attribute, non-ASCII bytes in text and an empty element: the tree must hold
    // the decoded attribute, the bytes unchanged and the child.
    const std::string text = "<?xml version=\"1.0\"?>\n<r a=\"x&amp;y\">caf\xC3\xA9<b/></r>";
    TiXmlDocument document;
    const xmlguard::Result result = xmlguard::parse(document, text);
    ASSERT_TRUE(result.ok()) << result.reason;
    const TiXmlElement* root = document.FirstChildElement("r");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("a"), "x&y");
    EXPECT_STREQ(root->GetText(), "caf\xC3\xA9");
    EXPECT_NE(root->FirstChildElement("b"), nullptr);
}

// Valid documents of many elements whose bytes are not all UTF-8 are parsed, not refused: the
// guard counts nesting, not elements.
TEST(GuardedXml, LargeValidDocumentsInAnyEncodingAreParsed)
{
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Each case repeats one element 500 times under r, so the count below shows that no element
    // was dropped; the last case holds bytes that are not valid UTF-8 in any position.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"Latin-1 declared", latin1 + "<r>" + repeat("<i label=\"caf\xE9\"><g>\xE9t\xE9</g></i>", 500) + "</r>"},
        {"Latin-1 undeclared", "<r>" + repeat("<i label=\"\xC9t\xE9\"/>", 500) + "</r>"},
        {"UTF-8", utf8 + "<r>" + repeat("<i label=\"caf\xC3\xA9 \xF0\x9F\x98\x80\"/>", 500) + "</r>"},
        {"stray high bytes", "<r>" + repeat("<i label=\"\xFF\xC0\x80\xBF\"><j>\xF5</j></i>", 500) + "</r>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        const xmlguard::Result result = xmlguard::parse(document, c.text);
        ASSERT_TRUE(result.ok()) << result.reason;
        std::size_t count = 0;
        // The loop may take r without a check since ok() was asserted just above.
        for (const TiXmlElement* i = document.FirstChildElement("r")->FirstChildElement("i"); i != nullptr;
             i = i->NextSiblingElement("i"))
            ++count;
        EXPECT_EQ(count, 500u);
    }
}

// Every shape of nesting one level past the limit is refused unparsed, on the line where it goes
// too deep; the limit itself is accepted.
TEST(GuardedXml, RefusesEveryTextNestedPastTheLimit)
{
    const struct
    {
        const char* name;
        std::string open;
        std::string close;
    } shapes[] = {
        {"plain", "<a>", "</a>"},
        {"attributes", "<a x=\"1\" y='2'>", "</a>"},
        {"Latin-1 bytes", "<a l=\"\xE9\">\xE9", "</a>"},
        {"UTF-8 text", "<a>\xC3\xA9\xF0\x9F\x98\x80", "</a>"},
        {"references", "<a>&#x41;&#233;&amp;", "</a>"},
        {"comments and CDATA", "<a><!-- </a> --><![CDATA[</a>]]>", "</a>"},
        {"unclosed", "<a>", ""},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        for (References references : {References::AsTinyXml, References::Utf8})
        {
            const std::string deep =
                "<r>\n" + repeat(shape.open, MaxNesting - 1) + "\n" + shape.open + repeat(shape.close, MaxNesting);
            TiXmlDocument document;
            const xmlguard::Result refused = xmlguard::parse(document, deep, references);
            EXPECT_EQ(refused.status, Status::TooDeep);
            EXPECT_EQ(refused.line, 3);
            // A refused text leaves the document without a single node.
            EXPECT_EQ(document.FirstChild(), nullptr);

            // Exactly MaxNesting levels: the status only has to differ from TooDeep, since the
            // "unclosed" shape, whose close is empty, is still malformed.
            const std::string limit = repeat(shape.open, MaxNesting) + repeat(shape.close, MaxNesting);
            EXPECT_NE(xmlguard::parse(document, limit, references).status, Status::TooDeep);
        }
    }
    // Far deeper than a stack holds.
    TiXmlDocument document;
    // The refusal comes from the scan, so TinyXML never descends into this text.
    EXPECT_EQ(xmlguard::parse(document, repeat("<a>", 200000)).status, Status::TooDeep);
}

// With UTF-8 references, every well-formed character reference becomes its character in UTF-8,
// declared or not, in attribute values and in text; every other byte stays as it is.
TEST(GuardedXml, Utf8ReferencesBecomeTheirCharacters)
{
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Each case expects one value from both the attribute and the text; the names group code
    // points by how many UTF-8 bytes they take. A literal is split before "b" because a \x escape
    // would otherwise take b as another hex digit.
    const struct
    {
        const char* name;
        std::string text;
        std::string value;
    } cases[] = {
        {"below 0x80", "<p v=\"a&#x41;&#66;&#x3C;\">a&#x41;&#66;&#x3C;</p>", "aAB<"},
        {"0x80 to 0xFF", "<p v=\"&#xE9;&#255;&#x80;\">&#xE9;&#255;&#x80;</p>", "\xC3\xA9\xC3\xBF\xC2\x80"},
        {"above 0xFF", "<p v=\"a&#x100;&#8364;b\">a&#x100;&#8364;b</p>", "a\xC4\x80\xE2\x82\xAC" "b"},
        {"above 0xFFFF", "<p v='a&#x1F600;&#x10FFFF;'>a&#x1F600;&#x10FFFF;</p>", "a\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"declared UTF-8", utf8 + "<p v=\"&#xE9;&#x1F600;\">&#xE9;&#x1F600;</p>", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"declared Latin-1", latin1 + "<p v=\"\xE9&#xE9;&#x1F600;\">\xE9&#xE9;&#x1F600;</p>",
         "\xE9\xC3\xA9\xF0\x9F\x98\x80"},
        {"raw UTF-8", "<p v=\"caf\xC3\xA9 \xF0\x9F\x98\x80\">caf\xC3\xA9 \xF0\x9F\x98\x80</p>",
         "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"raw bytes that are not UTF-8", "<p v=\"caf\xE9\x80\xFF\">caf\xE9\x80\xFF</p>", "caf\xE9\x80\xFF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        const xmlguard::Result result = xmlguard::parse(document, c.text, References::Utf8);
        ASSERT_TRUE(result.ok()) << result.reason;
        const TiXmlElement* p = document.FirstChildElement("p");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->Attribute("v")), c.value);
        EXPECT_EQ(std::string(p->GetText()), c.value);
    }
    // As TinyXML reads them, a document without a declaration keeps one byte of each reference.
    TiXmlDocument document;
    ASSERT_TRUE(xmlguard::parse(document, std::string("<p v=\"&#xE9;\"/>")).ok());
    EXPECT_EQ(std::string(document.FirstChildElement("p")->Attribute("v")), "\xE9");
}

TEST(GuardedXml, MalformedTextsGiveTheLineAndReason)
{
    TiXmlDocument document;
    const xmlguard::Result result = xmlguard::parse(document, std::string("<r>\n<a>\n</b>\n</r>"));
    EXPECT_EQ(result.status, Status::Malformed);
    EXPECT_EQ(result.line, 3); // the unmatched end tag
    EXPECT_FALSE(result.reason.empty());
    // A null pointer and an empty text are both refused as Malformed rather than accepted as an
    // empty document.
    EXPECT_EQ(xmlguard::parse(document, nullptr).status, Status::Malformed);
    EXPECT_EQ(xmlguard::parse(document, std::string()).status, Status::Malformed);
}

} // namespace

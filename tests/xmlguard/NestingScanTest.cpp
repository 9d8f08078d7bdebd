/*
 * Checks that xmlguard::detail::scanNesting, which measures element nesting before any parse,
 * gives the same depth TinyXML reaches on the same text, in both ScanEncoding modes. The texts are
 * hand-made ones that hide markup in quotes, comments, CDATA, references or unfinished UTF-8
 * sequences, and 20000 random ones built from such pieces. The random test also parses each text
 * through the guarded entry with UTF-8 references, from an EndOfPageText copy, and expects the
 * tree as deep as TinyXML's plain parse. The last test checks where the scan stops at a limit.
 */
#include "NestingScan.h"

#include "xmlguard/GuardedXml.h"

#include "EndOfPageText.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace
{

using xmlguard::detail::ScanEncoding;
using xmlguard::detail::scanNesting;

// A limit no text reaches; the scan reports limit + 1 when it stops, which for this value is the
// largest size_t and does not wrap to zero.
constexpr std::size_t Unlimited = static_cast<std::size_t>(-1) - 1;

// Deepest element nesting of the tree TinyXML built. TinyXML keeps every element it entered, also
// after an error, so this is the deepest nesting its parse reached.
std::size_t elementDepth(const TiXmlNode* node)
{
    // Counts element levels only, with the document itself at 0: "<a><b/></a>" gives 1 + (1 + 0) =
    // 2; text and comment nodes add nothing.
    std::size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
        if (child->ToElement() != nullptr)
            deepest = std::max(deepest, 1 + elementDepth(child));
    return deepest;
}

// What TinyXML reaches, parsing a copy it cannot overrun.
std::size_t tinyXmlDepth(const std::string& text, ScanEncoding encoding)
{
    // Eight extra NUL bytes keep TinyXML's UTF-8 stepping, which can walk over the terminating
    // NUL, inside the string.
    const std::string padded = text + std::string(8, '\0');
    TiXmlDocument document;
    // Unknown leaves TinyXML to detect the encoding from a byte-order mark or declaration, which
    // is the "detected" reading the messages name.
    document.Parse(padded.c_str(), nullptr,
                   encoding == ScanEncoding::Utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN);
    return elementDepth(&document);
}

std::string repeat(const std::string& text, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST(NestingScan, MatchesTinyXmlOnTextsThatHideMarkup)
{
    // Each case repeats its piece 20 times, so that a scan that misreads the piece drifts visibly
    // from TinyXML's depth.
    constexpr std::size_t k = 20;
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"nested elements", utf8 + repeat("<a x=\"1\">", k) + repeat("</a>", k)},
        {"self-closed siblings", "<r>" + repeat("<a b='/>'/>", k) + "</r>"},
        {"end tags in quoted values", repeat("<a b=\"</a>\" c='</a>'>", k) + repeat("</a>", k)},
        {"end tags in comments", repeat("<a><!-- </a> -->", k) + repeat("</a>", k)},
        {"end tags in CDATA", repeat("<a><![CDATA[</a>]]>", k) + repeat("</a>", k)},
        {"end tags in other markup", repeat("<a><!DOCTYPE x </a><?pi </a>< /a>", k) + repeat("</a>", k)},
        {"unclosed elements", repeat("<a>", k)},
        {"character references", "<r>" + repeat("<a>&#x41;&#65;&amp;</a>", k) + "</r>"},
        {"hex reference hiding an end tag", repeat("<a>&#x</a>x;", k)},
        {"decimal reference hiding an end tag", repeat("<a>&#</a>#1;", k)},
        {"reference hiding a quote", repeat("<a b=\"&#x\"/>x;\">", k)},
        {"lead byte before an end tag", utf8 + repeat("<a>\xC3</a>", k)},
        {"lead byte in a quoted value", utf8 + repeat("<a b=\"\xE2\"/>\">", k)},
        {"Latin-1 bytes in a UTF-8 document", utf8 + repeat("<a l=\"caf\xE9\">\xE9", k) + repeat("</a>", k)},
        {"Latin-1 bytes in a Latin-1 document", latin1 + repeat("<a l=\"caf\xE9\">\xE9", k) + repeat("</a>", k)},
        {"Latin-1 bytes without a declaration", repeat("<a l=\"\xC9t\xE9\">\xFF", k) + repeat("</a>", k)},
        {"byte-order mark", "\xEF\xBB\xBF" + repeat("<a>\xF0</a>", k)},
        {"declaration hiding an end tag", repeat("<a><?xml version=\"></a>\"?>", k)},
        {"declaration with blanks in a value", repeat("<a><?xml x=\"a version='\"?></a>'?>", k)},
        {"encoding given by a reference", "<?xml encoding=\"UTF&#45;8\"?>" + repeat("<a>\xC3</a>", k)},
        {"repeated attributes", "<r>" + repeat("<a x='1' x='2'>", k) + "</r>"},
        {"end tag with a longer name", repeat("<a>", k) + "</ab>" + repeat("</a>", k)},
        {"unquoted values", repeat("<a x=1 y=/>", k) + repeat("<a x=2>", k)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (ScanEncoding encoding : {ScanEncoding::Unknown, ScanEncoding::Utf8})
            EXPECT_EQ(scanNesting(c.text.c_str(), encoding, Unlimited).depth, tinyXmlDepth(c.text, encoding))
                << (encoding == ScanEncoding::Utf8 ? "as UTF-8" : "detected");
    }
    // An empty text has depth 0.
    EXPECT_EQ(scanNesting("", ScanEncoding::Unknown, Unlimited).depth, 0u);
}

// Random texts made of the pieces where TinyXML's reading differs from a plain scan: every one
// must give the nesting TinyXML reaches.
TEST(NestingScan, MatchesTinyXmlOnRandomMarkup)
{
    const char* const pieces[] = {
        "<a", "<b", "<_", "<\xC3\xA9", ">", "/>", "</a>", "</b>", "</a", "</", " ", "\n", "\t", "x=\"", "y='",
        "z=", "\"", "'", "=", "/", "&#x", "&#", ";", "1", "x", "#", "&amp;", "&lt;", "&", "<!--", "-->",
        "<![CDATA[", "]]>", "<?xml", "?>", " version=\"1.0\"", " encoding=\"UTF-8\"", " encoding='latin1'",
        "<!DOCTYPE", "<?pi", "< ", "\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xC3", "\xA9", "\xE2\x82", "\xE9", "\xF0",
        "\xF0\x9F\x98\x80", "\xFF", "\xC0", "text", "<a>", "<b>", "<a x='1'>", "&#xE9;", "&#x1F600;", "&#233;", "E9"};
    constexpr std::size_t pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    // A fixed seed gives the same texts on every run, so a reported text can be reproduced.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<std::size_t> pick(0, pieceCount - 1);
    // Each text takes 1 to 60 pieces after its start.
    std::uniform_int_distribution<int> length(1, 60);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        // Most texts start like a document so that the scan goes past the prologue.
        if (round % 3 == 0)
            text = "<?xml version=\"1.0\"?>";
        else if (round % 3 == 1)
            text = "<r>";
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        for (ScanEncoding encoding : {ScanEncoding::Unknown, ScanEncoding::Utf8})
        {
            const std::size_t expected = tinyXmlDepth(text, encoding);
            const std::size_t scanned = scanNesting(text.c_str(), encoding, Unlimited).depth;
            // The test stops at the first mismatch, printing the text and both depths, instead of
            // reporting up to 20000 failures.
            if (scanned != expected)
            {
                ADD_FAILURE() << "text \"" << text << "\" " << (encoding == ScanEncoding::Utf8 ? "as UTF-8" : "")
                              << ": scanned " << scanned << ", TinyXML " << expected;
                return;
            }
        }
        // Writing references as UTF-8 keeps the structure that TinyXML reads, and the guarded
        // entry never lets TinyXML read past the end of the caller's text (a fault otherwise).
        const EndOfPageText guarded(text);
        TiXmlDocument document;
        xmlguard::parse(document, guarded.c_str(), xmlguard::References::Utf8);
        // The tree from UTF-8 references is compared with TinyXML's detected-encoding parse of the
        // plain text.
        if (elementDepth(&document) != tinyXmlDepth(text, ScanEncoding::Unknown))
        {
            ADD_FAILURE() << "text \"" << text << "\" changes its nesting with UTF-8 references";
            return;
        }
        // Unchecked: this parse, with the default references, only has to finish without reading
        // past the copy's end.
        xmlguard::parse(document, guarded.c_str());
    }
}

TEST(NestingScan, StopsJustPastTheLimitAndNamesTheLine)
{
    const std::string text = "<r>\n" + repeat("<a>", 10) + "\n<b>\n<c>" + repeat("</a>", 10);
    const auto nesting = scanNesting(text.c_str(), ScanEncoding::Unknown, 11);
    EXPECT_EQ(nesting.depth, 12u);
    EXPECT_EQ(nesting.line, 3u);
    const auto within = scanNesting(text.c_str(), ScanEncoding::Unknown, 13);
    EXPECT_EQ(within.depth, 13u);
    EXPECT_EQ(within.line, 0u);
}

} // namespace

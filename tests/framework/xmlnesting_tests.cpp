#include "xmlnesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace
{

using Parvora::Details::xmlNestingBound;

// Deepest element nesting of the tree TinyXML built; a failed parse keeps what it had read, so
// this is also the deepest recursion of the parse.
std::size_t elementDepth(const TiXmlNode* node)
{
    std::size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
        if (child->ToElement() != nullptr)
            deepest = std::max(deepest, 1 + elementDepth(child));
    return deepest;
}

std::string repeat(const std::string& text, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST(XmlNesting, TheBoundIsNeverBelowWhatTinyXmlReaches)
{
    constexpr std::size_t k = 20;
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case
    {
        const char* name;
        std::string text;
        // Markup the scan reads as TinyXML does: the bound is the depth itself.
        bool exact;
    };
    const Case cases[] = {
        {"nested elements", utf8 + repeat("<a x=\"1\">", k) + repeat("</a>", k), true},
        {"self-closed siblings", "<r>" + repeat("<a b='/>'/>", k) + "</r>", true},
        {"end tags in quoted values", repeat("<a b=\"</a>\" c='</a>'>", k) + repeat("</a>", k), true},
        {"end tags in comments", repeat("<a><!-- </a> -->", k) + repeat("</a>", k), true},
        {"end tags in CDATA", repeat("<a><![CDATA[</a>]]>", k) + repeat("</a>", k), true},
        {"end tags in other markup", repeat("<a><!DOCTYPE x </a><?pi </a>< /a>", k) + repeat("</a>", k), true},
        {"unclosed elements", repeat("<a>", k), true},
        {"character references", "<r>" + repeat("<a>&#x41;&#65;&amp;</a>", k) + "</r>", true},
        // TinyXML reads "&#" up to the next ';' as one reference when it ends in digits.
        {"hex reference hiding an end tag", repeat("<a>&#x</a>x;", k), false},
        {"decimal reference hiding an end tag", repeat("<a>&#</a>#1;", k), false},
        {"reference hiding a quote", repeat("<a b=\"&#x\"/>x;\">", k), false},
        // In UTF-8 documents TinyXML takes a lead byte and the bytes after it as one character.
        {"lead byte before an end tag", utf8 + repeat("<a>\xC3</a>", k), false},
        {"lead byte in a quoted value", utf8 + repeat("<a b=\"\xE2\"/>\">", k), false},
        // Declarations read quoted values only after some names.
        {"declaration hiding an end tag", repeat("<a><?xml version=\"></a>\"?>", k), false},
        {"declaration with blanks in a value", repeat("<a><?xml x=\"a version='\"?></a>'?>", k), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        document.Parse(c.text.c_str());
        const std::size_t reached = elementDepth(&document);
        const std::size_t bound = xmlNestingBound(c.text.c_str());
        EXPECT_GE(bound, reached);
        if (c.exact)
            EXPECT_EQ(bound, reached);
        else
            EXPECT_GE(reached, k) << "the case does not hide end tags from a plain scan";
    }
    EXPECT_EQ(xmlNestingBound(nullptr), 0u);
    EXPECT_EQ(xmlNestingBound(""), 0u);
}

} // namespace

#pragma once

// Measures the element nesting that TinyXML reaches while it parses a text, without building a
// tree: the scan follows TinyXML's parser step by step (white space and byte-order marks, node
// identification, names, attributes with their duplicates, quoted and unquoted values, entity and
// character references, UTF-8 stepping, comments, CDATA, declarations and the encoding they
// switch to, end tags) and stops where TinyXML stops, at its first error.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xmlguard
{
namespace detail
{

enum class ScanEncoding
{
    Unknown, // TinyXML's default: bytes, until a byte-order mark or a top-level declaration decides
    Utf8,
};

struct Nesting
{
    std::size_t depth = 0; // deepest nesting reached (at most stopAbove + 1)
    std::size_t line = 0;  // 1-based line of the element that first went deeper than stopAbove
    // TinyXML steps over the terminating NUL somewhere (a UTF-8 lead byte whose sequence the text
    // does not finish) and reads the bytes behind it: it must be given a copy padded with zeros.
    bool stepsPastEnd = false;
};

// A well-formed character reference ("&#233;", "&#xE9;") to a character from U+0080 up that
// TinyXML reads as one byte: in an element's attribute value or text while the document is not
// read as UTF-8.
struct ByteReference
{
    std::size_t begin = 0; // offset of its '&'
    std::size_t end = 0;   // offset behind its ';'
    std::uint32_t code = 0;
};

// The nesting of the zero-terminated text. The scan ends as soon as the nesting passes
// stopAbove; depth is then stopAbove + 1. With a list, the references that TinyXML reads as one
// byte are appended to it, in text order.
Nesting scanNesting(const char* text, ScanEncoding encoding, std::size_t stopAbove,
                    std::vector<ByteReference>* references = nullptr);

} // namespace detail
} // namespace xmlguard

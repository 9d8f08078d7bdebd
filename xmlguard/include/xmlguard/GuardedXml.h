#pragma once

// The one entry through which every XML text from outside is parsed with TinyXML. TinyXML
// recurses once per nested element while it parses, prints and destroys a document, and its
// UTF-8 stepping can walk past the terminating NUL of a text that ends inside a multi-byte
// sequence. parse() therefore follows TinyXML's reading of the text first: it refuses, unparsed,
// a text whose elements TinyXML would nest deeper than MaxNesting, and where TinyXML would step
// past the end it hands TinyXML a copy padded with NUL bytes that it cannot overrun.

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace xmlguard
{

// Deepest element nesting that a text may have; deeper texts are refused before parsing.
constexpr std::size_t MaxNesting = 256;

// How character references ("&#233;", "&#x1F600;") are read.
enum class References
{
    // As TinyXML reads them: as UTF-8 in a UTF-8 document (one with a byte-order mark or a
    // declaration naming UTF-8 or no encoding), as the code's lowest byte otherwise.
    AsTinyXml,
    // Every well-formed reference to a character from U+0080 up becomes that character in UTF-8,
    // whether or not the document declares an encoding; every other byte reads as TinyXML reads it.
    Utf8,
};

enum class Status
{
    Parsed,
    TooDeep,   // nested deeper than MaxNesting; not parsed
    Malformed, // TinyXML reported an error
};

struct Result
{
    Status status = Status::Malformed;
    int line = 0;       // 1-based line of the fault; 0 when parsed or unknown
    std::string reason; // what is wrong, empty when parsed

    bool ok() const { return status == Status::Parsed; }
};

// Parses the text, up to its first NUL or `length` bytes, into the document (cleared first).
Result parse(TiXmlDocument& document, const char* text, std::size_t length,
             References references = References::AsTinyXml);

// The same for a zero-terminated text; a null text is malformed.
Result parse(TiXmlDocument& document, const char* text, References references = References::AsTinyXml);

// The same for a string (up to its first NUL).
Result parse(TiXmlDocument& document, const std::string& text, References references = References::AsTinyXml);

} // namespace xmlguard

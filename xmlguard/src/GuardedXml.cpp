#include "xmlguard/GuardedXml.h"

#include "NestingScan.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

namespace xmlguard
{
namespace
{

// TinyXML steps at most three bytes past the terminating NUL (a four-byte UTF-8 lead before it)
// and then only reads: zero bytes beyond the text keep every such read inside the buffer.
constexpr std::size_t Padding = 8;

std::size_t lengthUpToNul(const char* text, std::size_t length)
{
    const void* nul = std::memchr(text, '\0', length);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
}

void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

// The text with each listed reference written as its character in UTF-8. TinyXML reads those bytes
// one by one into the same value, so the document keeps its structure.
std::string withUtf8References(const std::string& text, std::size_t length,
                               const std::vector<detail::ByteReference>& references)
{
    std::string rewritten;
    rewritten.reserve(length + Padding);
    std::size_t copied = 0;
    for (const detail::ByteReference& reference : references)
    {
        rewritten.append(text, copied, reference.begin - copied);
        appendUtf8(rewritten, reference.code);
        copied = reference.end;
    }
    rewritten.append(text, copied, length - copied);
    return rewritten;
}

} // namespace

Result parse(TiXmlDocument& document, const char* text, std::size_t length, References references)
{
    document.Clear();
    document.ClearError();
    Result result;
    if (text == nullptr)
    {
        result.reason = "no text";
        return result;
    }
    length = lengthUpToNul(text, length);
    std::string buffer(text, length);
    buffer.append(Padding, '\0');

    std::vector<detail::ByteReference> byteReferences;
    const detail::Nesting nesting =
        detail::scanNesting(buffer.c_str(), detail::ScanEncoding::Unknown, MaxNesting,
                            references == References::Utf8 ? &byteReferences : nullptr);
    if (nesting.depth > MaxNesting)
    {
        result.status = Status::TooDeep;
        result.line = static_cast<int>(nesting.line);
        result.reason = "elements nested deeper than " + std::to_string(MaxNesting) + " levels";
        return result;
    }
    if (!byteReferences.empty())
    {
        buffer = withUtf8References(buffer, length, byteReferences);
        buffer.append(Padding, '\0');
    }

    document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
    {
        result.status = Status::Malformed;
        result.line = document.ErrorRow();
        result.reason = document.ErrorDesc();
        return result;
    }
    result.status = Status::Parsed;
    return result;
}

Result parse(TiXmlDocument& document, const char* text, References references)
{
    return parse(document, text, text != nullptr ? std::strlen(text) : 0, references);
}

} // namespace xmlguard

#include "xmlguard/GuardedXml.h"

#include "NestingScan.h"

#include <tinyxml.h>

#include <algorithm>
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

// Whether the text needs the full scan. Without it, the nesting cannot pass the limit (each nested
// element starts at a '<' of its own), TinyXML cannot step past the end (only a UTF-8 lead byte among
// the last three bytes lets it), and there is no reference to rewrite.
bool needsScan(const char* text, std::size_t length, References references)
{
    if (static_cast<std::size_t>(std::count(text, text + length, '<')) > MaxNesting)
        return true;
    for (std::size_t i = length > 3 ? length - 3 : 0; i < length; ++i)
        if (TiXmlBase::utf8ByteTable[static_cast<unsigned char>(text[i])] != 1)
            return true;
    return references == References::Utf8 && std::strstr(text, "&#") != nullptr;
}

// The guarded parse of a zero-terminated text of that length. TinyXML reads the caller's text in
// place unless it would step past the end or references are rewritten: then it reads a padded copy.
Result parseTerminated(TiXmlDocument& document, const char* text, std::size_t length, References references)
{
    document.Clear();
    document.ClearError();
    Result result;
    std::vector<detail::ByteReference> byteReferences;
    detail::Nesting nesting;
    if (needsScan(text, length, references))
        nesting = detail::scanNesting(text, detail::ScanEncoding::Unknown, MaxNesting,
                                      references == References::Utf8 ? &byteReferences : nullptr);
    if (nesting.depth > MaxNesting)
    {
        result.status = Status::TooDeep;
        result.line = static_cast<int>(nesting.line);
        result.reason = "elements nested deeper than " + std::to_string(MaxNesting) + " levels";
        return result;
    }
    std::string copy;
    if (!byteReferences.empty())
        copy = withUtf8References(std::string(text, length), length, byteReferences);
    else if (nesting.stepsPastEnd)
        copy.assign(text, length);
    if (!copy.empty())
        copy.append(Padding, '\0');

    document.Parse(copy.empty() ? text : copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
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

} // namespace

Result parse(TiXmlDocument& document, const char* text, std::size_t length, References references)
{
    if (text == nullptr)
    {
        document.Clear();
        document.ClearError();
        Result result;
        result.reason = "no text";
        return result;
    }
    const std::size_t terminated = lengthUpToNul(text, length);
    if (terminated < length)
        return parseTerminated(document, text, terminated, references);
    // No NUL within the given length: the text ends there, in a copy of our own.
    const std::string copy(text, length);
    return parseTerminated(document, copy.c_str(), length, references);
}

Result parse(TiXmlDocument& document, const char* text, References references)
{
    if (text == nullptr)
        return parse(document, text, 0, references);
    return parseTerminated(document, text, std::strlen(text), references);
}

Result parse(TiXmlDocument& document, const std::string& text, References references)
{
    return parseTerminated(document, text.c_str(), lengthUpToNul(text.c_str(), text.size()), references);
}

} // namespace xmlguard

#include "xmlnesting.h"

#include <algorithm>
#include <cstring>

namespace Parvora
{
namespace Details
{
namespace
{

bool isLetter(unsigned char c)
{
    c |= 0x20;
    return c >= 'a' && c <= 'z';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// TinyXML starts an element at '<' followed by a letter, '_' or any byte from 127 up.
bool isNameStart(unsigned char c)
{
    return isLetter(c) || c == '_' || c >= 127;
}

bool isMarkup(char c)
{
    return c == '<' || c == '>' || c == '"' || c == '\'';
}

bool startsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// TinyXML takes "<?xml" in any case as a declaration.
bool startsWithDeclaration(const char* p)
{
    return p[0] == '<' && p[1] == '?' && (p[2] | 0x20) == 'x' && (p[3] | 0x20) == 'm' && (p[4] | 0x20) == 'l';
}

// Behind the first occurrence of token at or after p; the end of the text when there is none.
const char* skipPast(const char* p, const char* token)
{
    const char* found = std::strstr(p, token);
    return found != nullptr ? found + std::strlen(token) : p + std::strlen(p);
}

// True when every byte from 0xC0 up is followed by the continuation bytes of a sequence of its
// length: TinyXML then meets the same markup characters whether it reads the text byte by byte
// or sequence by sequence.
bool hasWholeSequences(const unsigned char* p)
{
    while (*p != 0)
    {
        const std::size_t length = *p < 0xC0 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        for (std::size_t i = 1; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += length;
    }
    return true;
}

// At "&#" in text or in a quoted value. TinyXML may take everything up to the next ';' as one
// character reference, so that is skipped; null when markup comes before that ';' (TinyXML could
// then hide the markup).
const char* skipCharacterReference(const char* p)
{
    for (p += 2; *p != ';'; ++p)
        if (*p == '\0' || isMarkup(*p))
            return nullptr;
    return p + 1;
}

// Length of a declaration that holds only blank-separated name="value" pairs with plain values
// before "?>": TinyXML ends such a declaration at its "?>". 0 for any other form.
std::size_t plainDeclarationLength(const char* text)
{
    const char* p = text + 5;
    for (;;)
    {
        const char* blanks = p;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (p[0] == '?' && p[1] == '>')
            return static_cast<std::size_t>(p + 2 - text);
        if (p == blanks || !isLetter(*p))
            return 0;
        while (isLetter(*p))
            ++p;
        if (*p != '=')
            return 0;
        const char quote = *++p;
        if (quote != '"' && quote != '\'')
            return 0;
        for (++p; isLetter(*p) || isDigit(*p) || *p == '.' || *p == '-' || *p == '_' || *p == ':';)
            ++p;
        if (*p != quote)
            return 0;
        ++p;
    }
}

// The deepest element nesting of a scan that reads markup as TinyXML does. Clears trusted, and
// stops, where TinyXML could read the text otherwise.
std::size_t scannedNesting(const char* p, bool& trusted)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    while (*p != '\0')
    {
        if (p[0] == '&' && p[1] == '#')
        {
            p = skipCharacterReference(p);
            if (p == nullptr)
            {
                trusted = false;
                return deepest;
            }
        }
        else if (*p != '<')
        {
            ++p;
        }
        else if (startsWithDeclaration(p))
        {
            const std::size_t length = plainDeclarationLength(p);
            if (length == 0)
            {
                trusted = false;
                return deepest;
            }
            p += length;
        }
        else if (startsWith(p, "<!--"))
        {
            p = skipPast(p + 4, "-->");
        }
        else if (startsWith(p, "<![CDATA["))
        {
            p = skipPast(p + 9, "]]>");
        }
        else if (p[1] == '/')
        {
            if (depth > 0)
                --depth;
            p = skipPast(p + 2, ">");
        }
        else if (!isNameStart(static_cast<unsigned char>(p[1])))
        {
            // Anything else TinyXML reads up to the first '>' ("<!DOCTYPE", "<?name", "< ").
            p = skipPast(p + 1, ">");
        }
        else
        {
            deepest = std::max(deepest, ++depth);
            // The start tag ends at the first '>' outside quoted values; "/>" closes the element.
            for (++p; *p != '\0' && *p != '>';)
            {
                if (*p == '"' || *p == '\'')
                {
                    const char quote = *p;
                    for (++p; *p != '\0' && *p != quote;)
                    {
                        if (p[0] == '&' && p[1] == '#')
                        {
                            p = skipCharacterReference(p);
                            if (p == nullptr)
                            {
                                trusted = false;
                                return deepest;
                            }
                        }
                        else
                        {
                            ++p;
                        }
                    }
                    if (*p != '\0')
                        ++p;
                }
                else if (p[0] == '/' && p[1] == '>')
                {
                    --depth;
                    ++p;
                }
                else
                {
                    ++p;
                }
            }
            if (*p != '\0')
                ++p;
        }
    }
    return deepest;
}

} // namespace

std::size_t xmlNestingBound(const char* text)
{
    if (text == nullptr)
        return 0;
    bool trusted = hasWholeSequences(reinterpret_cast<const unsigned char*>(text));
    const std::size_t nesting = trusted ? scannedNesting(text, trusted) : 0;
    if (trusted)
        return nesting;
    // Every nested element begins with its own '<'.
    return static_cast<std::size_t>(std::count(text, text + std::strlen(text), '<'));
}

} // namespace Details
} // namespace Parvora

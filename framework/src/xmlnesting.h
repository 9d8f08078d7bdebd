#pragma once

// A guard for TinyXML: its parser, printer and destructor recurse once per nested element, so a
// small document of deeply nested elements would exhaust the stack. Texts are checked with
// xmlNestingBound before they are parsed.

#include <cstddef>

namespace Parvora
{
namespace Details
{

// Deepest element nesting that framework documents may have; deeper texts are refused unparsed.
constexpr std::size_t MaxXmlNesting = 256;

// An upper bound on the element nesting that TinyXML reaches while it parses the zero-terminated
// text. The text is scanned the way TinyXML reads markup; where TinyXML could read it otherwise
// (invalid UTF-8 sequences, character references spanning markup, unusual declarations), the
// bound is the number of '<' characters.
std::size_t xmlNestingBound(const char* text);

} // namespace Details
} // namespace Parvora

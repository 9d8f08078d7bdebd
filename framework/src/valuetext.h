#pragma once

// Text forms of numeric values: the writer, the lenient attribute reader and the strict reader.
// All streams use the classic locale, whatever the process locale is.

#include <parvex/framework/memory.h>
#include <parvex/framework/typedvalues.h>

#include <sstream>

namespace Parvora
{
namespace Details
{

using StringStream = std::basic_stringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;
using OutputStringStream = std::basic_ostringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;

// Reads a description attribute: null, empty or unreadable text gives 0 in every component
// concerned; trailing blanks and tabs are ignored. Never fails.
// Provided for unsigned int, int, float and the float and int vectors of 2 to 4 components.
template <class T>
T checkedCast(const char* text);

// Writes components joined by "," (ints in decimal, floats with 6 significant digits).
// Provided for the eight numeric value types.
template <class T>
string writeValue(const T& value);

// Reads value text strictly: answers false, leaving value unchanged, when the text is refused.
// Provided for the eight numeric value types.
template <class T>
bool readValueStrict(const string& text, T& value);

} // namespace Details
} // namespace Parvora

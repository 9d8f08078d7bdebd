#pragma once

// Text forms of numeric values: the writer, the lenient attribute reader and the strict reader.
// All streams use the classic locale, whatever the process locale is.

#include <parvex/framework/memory.h>
#include <parvex/framework/typedvalues.h>

#include <cstddef>
#include <istream>
#include <sstream>
#include <streambuf>

namespace Parvora
{
namespace Details
{

using StringStream = std::basic_stringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;
using OutputStringStream = std::basic_ostringstream<char, std::char_traits<char>, aligned_allocator<char, 16>>;

// A classic-locale input stream over a borrowed character range, made once per thread and reused,
// so that reading many short texts costs no stream construction. Reading from it gives the same
// results as reading from a new string stream holding the same characters.
class RangeStream
{
public:
    RangeStream();
    RangeStream(const RangeStream&) = delete;
    RangeStream& operator=(const RangeStream&) = delete;

    // The stream, positioned at the start of [begin, begin + size) with a clear state. The range
    // must stay valid while the stream reads it.
    std::istream& reset(const char* begin, std::size_t size);

private:
    class Buffer : public std::streambuf
    {
    public:
        void reset(const char* begin, std::size_t size);
    };

    Buffer mBuffer;
    std::istream mStream;
};

// Reads a plain numeral that fills the whole range ("-12", "0.25"; no blanks, no '+', no
// exponent, at most 20 characters) without a stream, giving exactly what a classic-locale stream
// would read from it. False, with value unchanged, for any other text: the caller then reads it
// through a stream. Provided for int, unsigned int and float.
template <class T>
bool readPlainNumeral(const char* begin, std::size_t size, T& value);
template <>
bool readPlainNumeral<int>(const char* begin, std::size_t size, int& value);
template <>
bool readPlainNumeral<unsigned int>(const char* begin, std::size_t size, unsigned int& value);
template <>
bool readPlainNumeral<float>(const char* begin, std::size_t size, float& value);

// Reads the text of one value as a classic-locale stream would: scalars directly, vectors as
// comma-separated fields. False when the stream would have failed.
template <class T>
bool readRange(const char* begin, std::size_t size, T& value);

// The calling thread's streams: one for whole texts, one for the fields of vector texts (read
// while a whole text is being read).
RangeStream& textStream();
RangeStream& fieldStream();

// Reads a description attribute: null, empty or unreadable text gives 0 in every component
// concerned; trailing blanks and tabs are ignored. Never fails.
// Provided for unsigned int, int, float and the float and int vectors of 2 to 4 components.
template <class T>
T checkedCast(const char* text);

// The same for the size characters at text (which need not end in NUL).
template <class T>
T checkedCast(const char* text, std::size_t size);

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

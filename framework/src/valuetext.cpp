/*
 * Converts between text and scalar or vector input values under the classic locale. Reads try a
 * digit-only parse first and fall back to a per-thread stream laid directly over the text; vectors
 * split at commas and read each field the same way. checkedCast trims trailing blanks and always
 * returns a value, while readValueStrict changes its target only on success.
 */
#include "valuetext.h"

#include <charconv>
#include <cstring>
#include <locale>

namespace Parvora
{
namespace Details
{
namespace
{

// Recognises Math vectors, including the Vector2, Vector3 and Vector4 forms, and gives their
// component count, which selects the field-by-field paths in readRange and writeValue.
template <class T>
struct IsVector : std::false_type
{
};

template <class T, std::size_t N>
struct IsVector<Math::Vector<T, N>> : std::true_type
{
    static constexpr std::size_t size = N;
};
template <class T>
struct IsVector<Math::Vector2<T>> : IsVector<Math::Vector<T, 2>>
{
};
template <class T>
struct IsVector<Math::Vector3<T>> : IsVector<Math::Vector<T, 3>>
{
};
template <class T>
struct IsVector<Math::Vector4<T>> : IsVector<Math::Vector<T, 4>>
{
};

} // namespace

RangeStream::RangeStream() : mStream(&mBuffer)
{
    // The classic locale fixes '.' as the decimal point, whatever the global locale is.
    mStream.imbue(std::locale::classic());
}

std::istream& RangeStream::reset(const char* begin, std::size_t size)
{
    mBuffer.reset(begin, size);
    // Clears the eof or fail state left by the previous read, which would otherwise make every
    // later extraction fail at once.
    mStream.clear();
    return mStream;
}

void RangeStream::Buffer::reset(const char* begin, std::size_t size)
{
    char* start = const_cast<char*>(begin);
    setg(start, start, start + size);
}

RangeStream& textStream()
{
    thread_local RangeStream stream;
    return stream;
}

RangeStream& fieldStream()
{
    // Each thread has its own. Resetting it for one field leaves the text stream's range alone.
    thread_local RangeStream stream;
    return stream;
}

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads [begin, begin + size) into one component: plain numerals directly, anything else through
// the calling thread's field stream.
template <class T>
bool readField(const char* begin, std::size_t size, T& value)
{
    if (readPlainNumeral(begin, size, value))
        return true;
    return !(fieldStream().reset(begin, size) >> value).fail();
}

} // namespace

template <>
bool readPlainNumeral<int>(const char* begin, std::size_t size, int& value)
{
    // Accepts an optional '-' and then one to nine digits. Nine digits stay below 1,000,000,000,
    // so the sum cannot overflow an int. For "-42", i starts at 1, read becomes 42 and value is
    // -42. Ten digits, a '+' or a blank return false, which sends the text to the stream.
    std::size_t i = begin != nullptr && size > 0 && begin[0] == '-' ? 1 : 0;
    const std::size_t digits = size - i;
    if (begin == nullptr || digits == 0 || digits > 9)
        return false;
    int read = 0;
    for (; i < size; ++i)
    {
        if (!isDigit(begin[i]))
            return false;
        read = read * 10 + (begin[i] - '0');
    }
    value = begin[0] == '-' ? -read : read;
    return true;
}

template <>
bool readPlainNumeral<unsigned int>(const char* begin, std::size_t size, unsigned int& value)
{
    // No sign is accepted, and the nine-digit cap is the same as for int.
    if (begin == nullptr || size == 0 || size > 9)
        return false;
    unsigned int read = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (!isDigit(begin[i]))
            return false;
        read = read * 10 + static_cast<unsigned int>(begin[i] - '0');
    }
    value = read;
    return true;
}

template <>
bool readPlainNumeral<float>(const char* begin, std::size_t size, float& value)
{
    // Digits with at most one inner '.', after an optional '-': a stream hands exactly these
    // characters to the C library's correctly rounded conversion, as from_chars does.
    if (begin == nullptr || size == 0 || size > 20)
        return false;
    // For "3.25" the digit runs are 3 and 25, and i ends at size. ".5", "1.", "-" and "1e3" fail
    // the pattern and go to the stream. The 20-character cap keeps values far inside float's
    // range.
    std::size_t i = begin[0] == '-' ? 1 : 0;
    const std::size_t integerStart = i;
    while (i < size && isDigit(begin[i]))
        ++i;
    if (i == integerStart)
        return false;
    if (i < size && begin[i] == '.')
    {
        const std::size_t fractionStart = ++i;
        while (i < size && isDigit(begin[i]))
            ++i;
        if (i == fractionStart)
            return false;
    }
    if (i != size)
        return false;
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(begin, begin + size, read);
    if (result.ec != std::errc() || result.ptr != begin + size)
        return false;
    value = read;
    return true;
}

template <class T>
bool readRange(const char* begin, std::size_t size, T& value)
{
    if constexpr (IsVector<T>::value)
    {
        // The fields as getline(',') splits them: an empty field leaves its component, and a field
        // missing at the end of the text fails the read and leaves the remaining components.
        const char* end = begin + size;
        const char* position = begin;
        bool failed = false;
        for (std::size_t i = 0; i < IsVector<T>::size; ++i)
        {
            if (failed || position == end)
            {
                failed = true;
                continue;
            }
            const char* comma = static_cast<const char*>(std::memchr(position, ',', end - position));
            const char* fieldEnd = comma != nullptr ? comma : end;
            // A field that fails to parse does not fail the read; only a missing field does.
            // "1,x,3" answers true, while "1,2" for three components answers false.
            readField(position, static_cast<std::size_t>(fieldEnd - position), value[i]);
            position = comma != nullptr ? comma + 1 : end;
        }
        return !failed;
    }
    else
    {
        // Only a leading value is needed. As an int, "12abc" falls through to the stream, which
        // takes 12 without failing, so the read answers true.
        if (readPlainNumeral(begin, size, value))
            return true;
        return !(textStream().reset(begin, size) >> value).fail();
    }
}

template <class T>
T checkedCast(const char* text, std::size_t size)
{
    // Value-initialised, so a null text answers zero, and components that a read never reaches
    // stay zero.
    T value{};
    if (text == nullptr)
        return value;
    // Only trailing spaces and tabs are trimmed, so "7 \t" reads as 7. A leading blank defeats the
    // plain-numeral path, but the stream skips it.
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\t'))
        --size;
    readRange(text, size, value);
    return value;
}

template <class T>
T checkedCast(const char* text)
{
    return checkedCast<T>(text, text != nullptr ? std::strlen(text) : 0);
}

template <class T>
string writeValue(const T& value)
{
    OutputStringStream stream;
    // The classic locale and commas without spaces produce text that readRange splits back.
    // Default precision keeps six significant digits, so 1.23456789f is written as 1.23457.
    stream.imbue(std::locale::classic());
    if constexpr (IsVector<T>::value)
    {
        for (std::size_t i = 0; i < IsVector<T>::size; ++i)
        {
            if (i != 0)
                stream << ',';
            stream << value[i];
        }
    }
    else
    {
        stream << value;
    }
    return stream.str();
}

template <class T>
bool readValueStrict(const string& text, T& value)
{
    T read{};
    // Reading into a temporary leaves value untouched on failure, including vector components read
    // before a missing field.
    if (!readRange(text.data(), text.size(), read))
        return false;
    value = read;
    return true;
}

// Instantiates every conversion for the eight value types. unsigned int below gets only the
// reading functions.
#define PARVORA_TEXT_FOR(T)                                                                                            \
    template T checkedCast<T>(const char*);                                                                            \
    template T checkedCast<T>(const char*, std::size_t);                                                               \
    template string writeValue<T>(const T&);                                                                           \
    template bool readRange<T>(const char*, std::size_t, T&);                                                          \
    template bool readValueStrict<T>(const string&, T&);

PARVORA_TEXT_FOR(float)
PARVORA_TEXT_FOR(int)
PARVORA_TEXT_FOR(Math::Vector2<float>)
PARVORA_TEXT_FOR(Math::Vector3<float>)
PARVORA_TEXT_FOR(Math::Vector4<float>)
PARVORA_TEXT_FOR(Math::Vector2<int>)
PARVORA_TEXT_FOR(Math::Vector3<int>)
PARVORA_TEXT_FOR(Math::Vector4<int>)

#undef PARVORA_TEXT_FOR

template unsigned int checkedCast<unsigned int>(const char*);
template unsigned int checkedCast<unsigned int>(const char*, std::size_t);
template bool readRange<unsigned int>(const char*, std::size_t, unsigned int&);

} // namespace Details
} // namespace Parvora

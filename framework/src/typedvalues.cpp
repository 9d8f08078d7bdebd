/*
 * Maps input type codes to their component counts, tests whether a code is a float type, and reads
 * math vectors from a stream as comma-separated fields. Each field is first tried as a plain
 * numeral and otherwise parsed through the calling thread's field stream.
 */
#include <parvex/framework/typedvalues.h>

#include "valuetext.h"

#include <locale>
#include <string>

namespace Parvora
{

std::size_t getComponentsCount(int typeCode)
{
    // Codes other than the eight listed types count zero components.
    switch (typeCode)
    {
    case InputType_Float:
    case InputType_Integer:
        return 1;
    case InputType_Float2:
    case InputType_Integer2:
        return 2;
    case InputType_Float3:
    case InputType_Integer3:
        return 3;
    case InputType_Float4:
    case InputType_Integer4:
        return 4;
    default:
        return 0;
    }
}

bool isFloatType(int typeCode)
{
    return typeCode >= InputType_Float && typeCode <= InputType_Float4;
}

namespace Math
{

template <class T, std::size_t N>
std::istream& operator>>(std::istream& stream, Vector<T, N>& value)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        string field;
        // With fewer than N fields, getline extracts nothing for the rest. That sets the caller's
        // stream to failed, and those components are read from an empty field.
        std::getline(stream, field, ',');
        // A field's own extraction failure is not reported: it leaves 0 or the previous value.
        if (!Details::readPlainNumeral(field.data(), field.size(), value[i]))
            Details::fieldStream().reset(field.data(), field.size()) >> value[i];
    }
    return stream;
}

// Only these six vector types are instantiated, so other files can use this operator for them
// alone.
template std::istream& operator>>(std::istream&, Vector<float, 2>&);
template std::istream& operator>>(std::istream&, Vector<float, 3>&);
template std::istream& operator>>(std::istream&, Vector<float, 4>&);
template std::istream& operator>>(std::istream&, Vector<int, 2>&);
template std::istream& operator>>(std::istream&, Vector<int, 3>&);
template std::istream& operator>>(std::istream&, Vector<int, 4>&);

} // namespace Math
} // namespace Parvora

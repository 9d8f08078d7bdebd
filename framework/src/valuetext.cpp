#include "valuetext.h"

#include <locale>

namespace Parvora
{
namespace Details
{
namespace
{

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

template <class T>
T checkedCast(const char* text)
{
    T value{};
    if (text == nullptr)
        return value;
    string trimmed(text);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    StringStream stream(trimmed, std::ios_base::in | std::ios_base::out);
    stream.imbue(std::locale::classic());
    stream >> value;
    return value;
}

template <class T>
string writeValue(const T& value)
{
    OutputStringStream stream;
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
    StringStream stream(text, std::ios_base::in | std::ios_base::out);
    stream.imbue(std::locale::classic());
    T read{};
    stream >> read;
    if (stream.fail())
        return false;
    value = read;
    return true;
}

#define PARVORA_TEXT_FOR(T)                                                                                            \
    template T checkedCast<T>(const char*);                                                                            \
    template string writeValue<T>(const T&);                                                                           \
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

} // namespace Details
} // namespace Parvora

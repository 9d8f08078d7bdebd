#pragma once

// The value vocabulary of inputs: component counts of the engine's type codes and the fixed-size
// vectors that carry multi-component values.

#include <parvex/framework/platform.h>

#include <cstddef>
#include <istream>

namespace Parvora
{

// Components of a type code: 1 to 4 for the numeric codes, 0 for image, string and unknown codes.
std::size_t getComponentsCount(int typeCode);

// True exactly for the float codes 0 to 3.
bool isFloatType(int typeCode);

namespace Math
{

// N components of T stored contiguously (x, y, z, w) and nothing else; a new vector is all zero.
template <class T, std::size_t N>
class Vector
{
public:
    Vector() : mComponents{} {}

    const T& operator[](std::size_t index) const { return mComponents[index]; }
    T& operator[](std::size_t index) { return mComponents[index]; }

private:
    T mComponents[N];
};

template <class T>
class Vector2 : public Vector<T, 2>
{
public:
    Vector2() = default;
    Vector2(T x, T y)
    {
        (*this)[0] = x;
        (*this)[1] = y;
    }
};

template <class T>
class Vector3 : public Vector<T, 3>
{
public:
    Vector3() = default;
    Vector3(T x, T y, T z)
    {
        (*this)[0] = x;
        (*this)[1] = y;
        (*this)[2] = z;
    }
};

template <class T>
class Vector4 : public Vector<T, 4>
{
public:
    Vector4() = default;
    Vector4(T x, T y, T z, T w)
    {
        (*this)[0] = x;
        (*this)[1] = y;
        (*this)[2] = z;
        (*this)[3] = w;
    }
};

static_assert(sizeof(Vector2<float>) == 8 && sizeof(Vector3<float>) == 12 && sizeof(Vector4<float>) == 16,
              "vector values are their components' bytes");
static_assert(sizeof(Vector2<int>) == 8 && sizeof(Vector3<int>) == 12 && sizeof(Vector4<int>) == 16,
              "vector values are their components' bytes");

// Component-wise IEEE comparison: 0 equals -0, and a NaN component makes vectors unequal.
template <class T, std::size_t N>
bool operator==(const Vector<T, N>& a, const Vector<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

template <class T, std::size_t N>
bool operator!=(const Vector<T, N>& a, const Vector<T, N>& b)
{
    return !(a == b);
}

// Reads N comma-separated fields; each field's number goes into its component (a field without a
// number gives 0, an empty one leaves the component). Only a missing field fails the stream.
// Provided for float and int with N = 2, 3, 4.
template <class T, std::size_t N>
std::istream& operator>>(std::istream& stream, Vector<T, N>& value);

} // namespace Math
} // namespace Parvora

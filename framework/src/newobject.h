#pragma once

// Construction of framework objects in framework memory.

#include <parvex/framework/memory.h>

#include <new>
#include <utility>

namespace Parvora
{
namespace Details
{

// Makes a T with the framework's allocating operator new. A missing block throws std::bad_alloc;
// a throwing constructor frees the block and the exception goes on. Destroy with deleteObject.
template <class T, class... Args>
T* newObject(Args&&... args)
{
    T* object = new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) T(std::forward<Args>(args)...);
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}

} // namespace Details
} // namespace Parvora

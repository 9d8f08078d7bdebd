#pragma once

// Framework memory: every allocation of the framework (objects, containers, strings and the
// control blocks of shared pointers) goes through alignedMalloc/alignedFree, which forward to the
// installed Parvora::GlobalCallbacks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Parvora
{

// Allocates size bytes at the given alignment through GlobalCallbacks::mInstance->memoryAlloc.
// Answers null when the callbacks do.
void* alignedMalloc(std::size_t size, std::size_t alignment);

// Frees a block from alignedMalloc through GlobalCallbacks::mInstance->memoryFree.
void alignedFree(void* pointer);

// Stateless allocator over framework memory. A null block from the memory callbacks is reported
// as std::bad_alloc so that containers never build on a missing block.
template <class T, std::size_t Alignment = 16>
class aligned_allocator
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    template <class U>
    struct rebind
    {
        using other = aligned_allocator<U, Alignment>;
    };

    aligned_allocator() noexcept = default;
    template <class U>
    aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > max_size())
            throw std::bad_alloc();
        void* block = alignedMalloc(count * sizeof(T), Alignment);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* pointer, std::size_t) noexcept { alignedFree(pointer); }

    std::size_t max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }
};

template <class T, class U, std::size_t A>
bool operator==(const aligned_allocator<T, A>&, const aligned_allocator<U, A>&) noexcept
{
    return true;
}

template <class T, class U, std::size_t A>
bool operator!=(const aligned_allocator<T, A>&, const aligned_allocator<U, A>&) noexcept
{
    return false;
}

// The framework string and containers.
using string = std::basic_string<char, std::char_traits<char>, aligned_allocator<char, 16>>;
template <class T>
using vector = std::vector<T, aligned_allocator<T, 16>>;
template <class T>
using deque = std::deque<T, aligned_allocator<T, 16>>;
template <class K, class V, class Compare = std::less<K>>
using map = std::map<K, V, Compare, aligned_allocator<std::pair<const K, V>, 16>>;

// Framework strings compare with ordinary strings by content.
inline bool operator==(const string& a, const std::string& b) noexcept
{
    return std::string_view(a.data(), a.size()) == std::string_view(b.data(), b.size());
}
inline bool operator==(const std::string& a, const string& b) noexcept
{
    return b == a;
}
inline bool operator!=(const string& a, const std::string& b) noexcept
{
    return !(a == b);
}
inline bool operator!=(const std::string& a, const string& b) noexcept
{
    return !(b == a);
}

// Destroys an object made in framework memory and frees its block; null is left alone.
template <class T>
void deleteObject(T* object)
{
    if (object == nullptr)
        return;
    // The block starts at the most-derived object, which differs from object under multiple bases.
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = const_cast<void*>(dynamic_cast<const volatile void*>(object));
    else
        block = const_cast<void*>(static_cast<const volatile void*>(object));
    object->~T();
    alignedFree(block);
}

template <class T>
struct deleter
{
    void operator()(T* object) const { deleteObject(object); }
};

// The standard shared pointer whose raw-pointer constructions always destroy through
// deleteObject and keep their control block in framework memory.
template <class T>
class shared_ptr : public std::shared_ptr<T>
{
    using Base = std::shared_ptr<T>;

    template <class Y>
    using EnableConvertible = std::enable_if_t<std::is_convertible_v<Y*, T*>>;

public:
    shared_ptr() noexcept = default;
    shared_ptr(std::nullptr_t) noexcept {}

    template <class Y, class = EnableConvertible<Y>>
    explicit shared_ptr(Y* object) : Base(object, deleter<Y>(), aligned_allocator<Y, 16>())
    {
    }

    shared_ptr(const shared_ptr&) noexcept = default;
    shared_ptr(shared_ptr&&) noexcept = default;

    template <class Y, class = EnableConvertible<Y>>
    shared_ptr(const shared_ptr<Y>& other) noexcept : Base(other)
    {
    }

    template <class Y, class = EnableConvertible<Y>>
    shared_ptr(shared_ptr<Y>&& other) noexcept : Base(std::move(other))
    {
    }

    // Aliasing: shares the owner's ownership and points at object (a part of the owner).
    template <class Y>
    shared_ptr(const shared_ptr<Y>& owner, T* object) noexcept : Base(owner, object)
    {
    }

    shared_ptr& operator=(const shared_ptr&) noexcept = default;
    shared_ptr& operator=(shared_ptr&&) noexcept = default;

    ~shared_ptr() = default;

    void reset() noexcept { Base::reset(); }

    template <class Y, class = EnableConvertible<Y>>
    void reset(Y* object)
    {
        Base::reset(object, deleter<Y>(), aligned_allocator<Y, 16>());
    }
};

} // namespace Parvora

// Tag that selects the framework's allocating operator new: new (tag, std::nothrow) T(...) with a
// null tag pointer. The block comes from alignedMalloc(size, 16); a null block gives a null result
// and no construction.
struct ParvoraMallocDummy
{
};

void* operator new(std::size_t size, ParvoraMallocDummy* tag, const std::nothrow_t&) noexcept;

// Reached when a constructor running on a block from the operator above throws: the block is
// freed and the exception goes on to the caller.
void operator delete(void* pointer, ParvoraMallocDummy* tag, const std::nothrow_t&) noexcept;

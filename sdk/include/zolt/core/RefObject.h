#pragma once
// Intrusive reference counting for the host's objects: every object the host hands
// out (scenes, items, messages, commands, ...) is a RefObject held through Ref<T>.

#include <atomic>
#include <utility>

namespace zolt {

// Base of every reference-counted host object. Objects start with no reference;
// the first Ref takes one, and the object deletes itself when the last one goes.
class RefObject {
public:
    RefObject() = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;

    // Adds one reference.
    void addRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; deletes the object when it was the last.
    void release() const noexcept
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // Number of references held right now.
    unsigned refCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

protected:
    virtual ~RefObject() = default;

private:
    mutable std::atomic<unsigned> refs_{0};
};

// A counted handle on a RefObject; a copy shares the object.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : p_(p) { if (p_) p_->addRef(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { if (p_) p_->addRef(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) { if (p_) p_->addRef(); }
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Drops the held object.
    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator!=(const Ref& a, const Ref& b) noexcept { return a.p_ != b.p_; }

private:
    T* p_ = nullptr;
};

// Makes a new object held by a Ref.
template <class T, class... A>
Ref<T> makeRef(A&&... args)
{
    return Ref<T>(new T(std::forward<A>(args)...));
}

// The held object as a T, or an empty Ref when it is not one.
template <class T, class U>
Ref<T> refCast(const Ref<U>& r)
{
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

} // namespace zolt

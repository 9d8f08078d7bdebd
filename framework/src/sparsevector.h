#pragma once

// A vector of shared pointers whose empty slots are reused, lowest first.

#include <parvex/framework/memory.h>

#include <cstddef>
#include <stdexcept>

namespace Parvora
{
namespace Details
{
namespace Utils
{

template <class T>
class SparseVectorPtr
{
public:
    SparseVectorPtr() : mFirstFree(0) {}

    // Stores the pointer in the lowest free slot and answers that slot.
    std::size_t push(const shared_ptr<T>& item)
    {
        const std::size_t slot = mFirstFree;
        if (slot < mItems.size())
        {
            mItems[slot] = item;
            mFirstFree = slot + 1;
            while (mFirstFree < mItems.size() && mItems[mFirstFree])
                ++mFirstFree;
        }
        else
        {
            mItems.push_back(item);
            mFirstFree = slot + 1;
        }
        return slot;
    }

    // Empties a slot; it is the next to be reused when it is the lowest free one.
    void free(std::size_t slot)
    {
        mItems.at(slot).reset();
        if (slot < mFirstFree)
            mFirstFree = slot;
    }

    const shared_ptr<T>& at(std::size_t slot) const { return mItems.at(slot); }

    vector<shared_ptr<T>> mItems;
    std::size_t mFirstFree;
};

} // namespace Utils
} // namespace Details
} // namespace Parvora

#include "TextureAllocator.h"

#include <cstdlib>

namespace pvx::render {

namespace {

constexpr uint64_t kLiveMagic = 0x50565854584c4956ull; // marks a live block
constexpr uint64_t kHeaderSize = 64;

struct BlockHeader
{
    uint64_t magic;
    TextureAllocator* owner;
    void* block;
    ParvexFreeFn freeFn; // null: the block came from std::aligned_alloc
};
static_assert(sizeof(BlockHeader) <= kHeaderSize, "header fits before the pixels");

BlockHeader* headerOf(void* pixels)
{
    return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(pixels) - kHeaderSize);
}

} // namespace

TextureAllocator* TextureAllocator::create() { return new TextureAllocator(); }

void TextureAllocator::unref()
{
    if (--mRefs == 0)
        delete this;
}

void* TextureAllocator::allocate(uint64_t bytes, ParvexAllocateFn allocateFn, ParvexFreeFn freeFn)
{
    // Whole multiples of the alignment, as aligned_alloc requires.
    uint64_t total = kHeaderSize + ((bytes + 63) & ~uint64_t(63));
    // The callbacks serve only as a pair: a block must go back to whoever gave it.
    bool useCallbacks = allocateFn && freeFn;
    void* block = useCallbacks ? allocateFn(total, 64) : std::aligned_alloc(64, size_t(total));
    if (!block)
        return nullptr;
    void* pixels = static_cast<uint8_t*>(block) + kHeaderSize;
    *headerOf(pixels) = BlockHeader{kLiveMagic, this, block, useCallbacks ? freeFn : nullptr};
    retain();
    ++mLive;
    return pixels;
}

bool TextureAllocator::release(void* pixels)
{
    if (!pixels)
        return false;
    BlockHeader* header = headerOf(pixels);
    if (header->magic != kLiveMagic)
        return false;
    BlockHeader copy = *header;
    header->magic = 0;
    if (copy.freeFn)
        copy.freeFn(copy.block);
    else
        std::free(copy.block);
    --copy.owner->mLive;
    copy.owner->unref();
    return true;
}

} // namespace pvx::render

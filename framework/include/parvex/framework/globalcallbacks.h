#pragma once

// Process-wide hooks of the framework: memory, the optional render cache and image files of presets.

#include <parvex/framework/memory.h>

#include <cstddef>
#include <cstdint>

namespace Parvora
{

class InputInstanceImage;
class InputImage;

class GlobalCallbacks
{
public:
    constexpr GlobalCallbacks() noexcept = default;
    virtual ~GlobalCallbacks();

    // Bit 0 switches the render cache on.
    virtual unsigned int getEnabledMask() const;
    virtual void renderCacheEvict(std::uint64_t key, const void* buffer, std::size_t size);
    virtual void renderCacheFetch(std::uint64_t key, void* buffer, std::size_t size);
    virtual void renderCacheRemove(std::uint64_t key);

    // Called from any thread, the engine's own threads included, so overrides must be thread-safe.
    // The default answers null when the aligned allocation fails.
    virtual void* memoryAlloc(std::size_t size, std::size_t alignment);
    virtual void memoryFree(void* pointer);

    virtual void loadInputImage(InputInstanceImage& input, const string& filePath);
    virtual string getImageFilepath(const InputImage& image);

    // Stores the pointer without taking ownership. Replace the instance only before the first
    // framework allocation: blocks are freed through the instance installed at the time of the free.
    static void setInstance(GlobalCallbacks* instance);

    // Initially a constant-initialised default object that is never destroyed.
    static GlobalCallbacks* mInstance;
};

} // namespace Parvora

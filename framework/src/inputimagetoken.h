#pragma once

// The engine-facing side of an input image: the texture-input record the engine reads, and the
// mutex the engine holds while it reads the pixels.

#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Parvora
{
namespace Details
{

class InputImageTokenBlend;

class InputImageToken
{
public:
    // A zeroed record for platform 0, with the pointer behind it set to this token.
    InputImageToken();
    InputImageToken(const InputImageToken&) = delete;
    InputImageToken& operator=(const InputImageToken&) = delete;
    virtual ~InputImageToken();

    // This token as a token holding a private pixel copy; null for a plain token.
    virtual InputImageTokenBlend* castToImageInputTokenBlend();

    // The token behind a record handed to the engine (the engine's lock and unlock callbacks
    // receive the record's address).
    static InputImageToken* fromTextureInput(const ParvexTextureInput_* record);

    // The record the engine reads, then, directly behind it, the platform number and this token.
    ParvexTextureInput_ mTextureInput;
    std::uint32_t mPlatform;
    InputImageToken* mSelf;
    std::mutex mMutex;
};

// A token that owns a 16-byte-aligned copy of the pixels.
class InputImageTokenBlend : public InputImageToken
{
public:
    InputImageTokenBlend();
    ~InputImageTokenBlend() override;

    InputImageTokenBlend* castToImageInputTokenBlend() override;

    // Image bytes plus 15, so that an aligned start fits inside.
    vector<unsigned char> mBuffer;
    // Number of image bytes.
    std::size_t mBufferSize;
};

// Bytes of the base level of a texture record whose size follows from its format (width and
// height in pixels); false, bytes unchanged, for a format whose size is not known.
bool textureByteCount(std::uint32_t format, std::size_t width, std::size_t height, std::size_t& bytes);

} // namespace Details
} // namespace Parvora

/*
 * Implements the token that pairs the texture record the engine reads with its platform number, a
 * pointer back to the token and a mutex, plus the byte-size table an input image uses when it
 * copies its pixels. InputImage::create fills a token's record and ScopedAccess locks its mutex. A
 * record's address leads back to its token through fromTextureInput.
 */
#include "inputimagetoken.h"

#include <cstring>

namespace Parvora
{
namespace Details
{

// mSelf is the pointer fromTextureInput reads back from behind the record, so it must hold this
// token's own address.
InputImageToken::InputImageToken() : mTextureInput(), mPlatform(0), mSelf(this) {}

InputImageToken::~InputImageToken() = default;

InputImageTokenBlend* InputImageToken::castToImageInputTokenBlend()
{
    // A plain token owns no pixel copy, and ScopedAccess::getBufferSize turns this null into a
    // size of 0.
    return nullptr;
}

InputImageToken* InputImageToken::fromTextureInput(const ParvexTextureInput_* record)
{
    if (record == nullptr)
        return nullptr;
    // The token pointer lies 8 bytes behind the record, after the platform number.
    InputImageToken* token = nullptr;
    std::memcpy(&token, reinterpret_cast<const unsigned char*>(record) + sizeof(ParvexTextureInput_) + 8,
                sizeof(token));
    return token;
}

InputImageTokenBlend::InputImageTokenBlend() : mBufferSize(0) {}

InputImageTokenBlend::~InputImageTokenBlend() = default;

InputImageTokenBlend* InputImageTokenBlend::castToImageInputTokenBlend()
{
    return this;
}

bool textureByteCount(std::uint32_t format, std::size_t width, std::size_t height, std::size_t& bytes)
{
    const std::size_t pixels = width * height;
    // Formats sized per 4 x 4 tile round each side up: a 5 x 5 texture spans 2 x 2 = 4 tiles, so
    // 16 bytes per tile gives 64 bytes.
    const std::size_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    // Bits 0x20 and 0x80 do not change the size.
    switch (format & 0x5Fu)
    {
    case 0:
    case 4:
    case 76:
        bytes = 4 * pixels;
        return true;
    case 8:
        bytes = 3 * pixels;
        return true;
    case 12:
        bytes = pixels;
        return true;
    case 16:
    case 20:
    case 80:
    case 84:
        bytes = 8 * pixels;
        return true;
    case 24:
    case 88:
        bytes = 6 * pixels;
        return true;
    case 28:
    case 92:
        bytes = 2 * pixels;
        return true;
    case 64:
    case 68:
        bytes = 16 * pixels;
        return true;
    case 72:
        bytes = 12 * pixels;
        return true;
    case 1:
    case 25:
        bytes = 8 * blocks;
        return true;
    case 5:
    case 9:
    case 13:
    case 17:
    case 21:
        bytes = 16 * blocks;
        return true;
    default:
        return false;
    }
}

} // namespace Details
} // namespace Parvora

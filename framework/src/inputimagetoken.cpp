#include "inputimagetoken.h"

#include <cstring>

namespace Parvora
{
namespace Details
{

InputImageToken::InputImageToken() : mTextureInput(), mPlatform(0), mSelf(this) {}

InputImageToken::~InputImageToken() = default;

InputImageTokenBlend* InputImageToken::castToImageInputTokenBlend()
{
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

std::size_t textureByteCount(std::uint32_t format, std::size_t width, std::size_t height)
{
    const std::size_t pixels = width * height;
    const std::size_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    // Bits 0x20 and 0x80 do not change the size.
    switch (format & 0x5Fu)
    {
    case 0:
    case 4:
    case 76:
        return 4 * pixels;
    case 8:
        return 3 * pixels;
    case 12:
        return pixels;
    case 16:
    case 20:
    case 80:
    case 84:
        return 8 * pixels;
    case 24:
    case 88:
        return 6 * pixels;
    case 28:
    case 92:
        return 2 * pixels;
    case 64:
    case 68:
        return 16 * pixels;
    case 72:
        return 12 * pixels;
    case 1:
    case 25:
        return 8 * blocks;
    case 5:
    case 9:
    case 13:
    case 17:
    case 21:
        return 16 * blocks;
    default:
        return 0;
    }
}

} // namespace Details
} // namespace Parvora

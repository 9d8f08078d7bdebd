#include <parvex/framework/inputimage.h>

#include "inputimagetoken.h"
#include "newobject.h"

#include <cstdint>
#include <cstring>

namespace Parvora
{
namespace
{

using TokenPtr = std::unique_ptr<Details::InputImageToken, deleter<Details::InputImageToken>>;

shared_ptr<InputImage> makeImage(TokenPtr token)
{
    InputImage* image = Details::newObject<InputImage>(token.get());
    token.release();
    return shared_ptr<InputImage>(image);
}

} // namespace

InputImage::ScopedAccess::ScopedAccess(InputImage& image) : mImage(image)
{
    mImage.mToken->mMutex.lock();
    mImage.mDirty = true;
}

InputImage::ScopedAccess::~ScopedAccess()
{
    mImage.mToken->mMutex.unlock();
}

ParvexTextureInput_& InputImage::ScopedAccess::getTextureInput() const
{
    return mImage.mToken->mTextureInput;
}

std::size_t InputImage::ScopedAccess::getBufferSize() const
{
    Details::InputImageTokenBlend* blend = mImage.mToken->castToImageInputTokenBlend();
    return blend != nullptr ? blend->mBufferSize : 0;
}

shared_ptr<InputImage> InputImage::create(const ParvexTexture_& texture, std::size_t byteCount)
{
    Details::InputImageTokenBlend* blend = Details::newObject<Details::InputImageTokenBlend>();
    TokenPtr token(blend);

    ParvexTextureInput_& record = blend->mTextureInput;
    record.level0Width = texture.width;
    record.level0Height = texture.height;
    record.pixelFormat = texture.format;
    record.mipmapCount = texture.mipmaps;
    record.texture = texture;

    // A format outside the size table takes the caller's byte count; a format in it takes its own
    // size, which is 0 for an empty texture.
    std::size_t size = byteCount;
    const bool sized = Details::textureByteCount(texture.format, texture.width, texture.height, size);
    if (sized && byteCount != 0 && byteCount < size)
    {
        // The caller's buffer is too small for its own format: copying would read past it.
        return shared_ptr<InputImage>();
    }

    if (size != 0)
    {
        blend->mBufferSize = size;
        blend->mBuffer.assign(size + 15, 0);
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(blend->mBuffer.data());
        unsigned char* aligned = blend->mBuffer.data() + ((16 - start % 16) % 16);
        if (texture.pixels != nullptr)
            std::memcpy(aligned, texture.pixels, size);
        record.texture.pixels = aligned;
    }
    // Without a size the record keeps the caller's pixel pointer: the image then refers to
    // memory that must outlive it.

    if (record.texture.pixels == nullptr)
        return shared_ptr<InputImage>();
    return makeImage(std::move(token));
}

shared_ptr<InputImage> InputImage::create(const TextureInputAgnostic& textureInput)
{
    TokenPtr token(Details::newObject<Details::InputImageToken>());
    token->mTextureInput = textureInput.mTextureInput;
    token->mPlatform = textureInput.mPlatform;
    return makeImage(std::move(token));
}

InputImage::InputImage(Details::InputImageToken* token) : mDirty(true), mToken(token) {}

InputImage::~InputImage() = default;

Details::InputImageToken* InputImage::getToken() const
{
    return mToken.get();
}

bool InputImage::resolveDirty()
{
    const bool dirty = mDirty;
    mDirty = false;
    return dirty;
}

} // namespace Parvora

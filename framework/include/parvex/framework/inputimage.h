#pragma once

// The value of an image input: a private, 16-byte-aligned copy of the pixels behind an
// engine-facing token whose mutex the engine takes while it reads them.

#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>

#include <cstddef>
#include <memory>

namespace Parvora
{

namespace Details
{
class InputImageToken;
}

class InputImage
{
public:
    // Locks the image's token for its lifetime and marks the image dirty (the pixels may change).
    class ScopedAccess
    {
    public:
        explicit ScopedAccess(InputImage& image);
        ScopedAccess(const ScopedAccess&) = delete;
        ScopedAccess& operator=(const ScopedAccess&) = delete;
        ~ScopedAccess();

        ParvexTextureInput_& getTextureInput() const;
        // Bytes of the private pixel copy; 0 when the image refers to outside memory.
        std::size_t getBufferSize() const;

    private:
        InputImage& mImage;
    };

    // A new image holding a private copy of the texture's base level, or an empty pointer.
    // The byte count of the base level comes from the pixel format; byteCount is used for formats
    // without a known size. No image is made when the format needs more bytes than a non-zero
    // byteCount offers (the copy would read past the caller's buffer), nor when the image would
    // have no pixels at all.
    static shared_ptr<InputImage> create(const ParvexTexture_& texture, std::size_t byteCount);

    // A new image wrapping a copy of an engine texture-input record, without copying pixels: the
    // record's pixels must stay valid and unchanged for the image's lifetime.
    static shared_ptr<InputImage> create(const TextureInputAgnostic& textureInput);

    // Takes the token over; use create().
    explicit InputImage(Details::InputImageToken* token);
    InputImage(const InputImage&) = delete;
    InputImage& operator=(const InputImage&) = delete;
    ~InputImage();

    // The engine-facing token; the renderer hands its texture-input record to the engine.
    Details::InputImageToken* getToken() const;

    // Answers whether the image changed since the last call, and clears the mark.
    bool resolveDirty();

    // True from creation until the first resolveDirty.
    bool mDirty;
    std::unique_ptr<Details::InputImageToken, deleter<Details::InputImageToken>> mToken;
};

} // namespace Parvora

#pragma once
// Render results over pixel buffers that the test owns, made in framework memory the
// way the render thread hands them over, counting their releases.

#include <cstdint>
#include <new>
#include <vector>

#include <parvex/framework/renderresult.h>

class TestRenderResult : public Parvora::RenderResult {
public:
    TestRenderResult(const Parvora::TextureAgnostic& texture, int* released)
        : Parvora::RenderResult(texture, nullptr, nullptr), mReleased(released)
    {
    }
    ~TestRenderResult() override
    {
        if (mReleased)
            ++*mReleased;
    }

    // A result over the pixels (not copied: they must outlive the result).
    static TestRenderResult* make(std::vector<std::uint8_t>& pixels, unsigned width, unsigned height,
        std::uint8_t format, std::uint8_t channelOrder, int* released = nullptr)
    {
        Parvora::TextureAgnostic texture{};
        texture.mTexture.pixels = pixels.data();
        texture.mTexture.width = static_cast<std::uint16_t>(width);
        texture.mTexture.height = static_cast<std::uint16_t>(height);
        texture.mTexture.format = format;
        texture.mTexture.channelOrder = channelOrder;
        texture.mTexture.mipmaps = 1;
        texture.mPlatform = 0;
        return new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) TestRenderResult(texture, released);
    }

private:
    int* mReleased;
};

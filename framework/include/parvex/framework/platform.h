#pragma once

// The engine C interface as the framework's public headers use it: input type codes
// (ParvexInputType), the engine identifier (ParvexEngineIDEnum), the device record
// (ParvexDevice_), the texture records, and the platform-tagged texture areas through which
// engines of any platform hand textures to the framework.

#include <parvex/parvex_engine.h>

#include <cstdint>

namespace Parvora
{

// Selects an overload by platform number at compile time (0: textures in system memory).
template <int Platform>
struct IntToType
{
    enum
    {
        value = Platform
    };
};

// A computed texture of any engine: a 32-byte area holding the engine's texture record (for
// platform 0 a ParvexTexture_), followed by the platform number of the engine that made it.
struct TextureAgnostic
{
    union
    {
        ParvexTexture_ mTexture;
        unsigned char mBytes[32];
    };
    std::uint32_t mPlatform;
};
static_assert(sizeof(ParvexTexture_) <= 32, "a texture record fits the platform-neutral area");

// An engine texture-input record with the platform number of the engine it is meant for.
struct TextureInputAgnostic
{
    ParvexTextureInput_ mTextureInput;
    std::uint32_t mPlatform;
};

// True when the texture was made by an engine of platform 0.
bool isPlatformMatch(const TextureAgnostic& texture, IntToType<0>*);

// The texture viewed as a platform-0 record. A texture of another platform is a programming
// error, reported by throwing std::logic_error("isPlatformMatch(texture)").
const ParvexTexture_& castToConcrete(const TextureAgnostic& texture, IntToType<0>*);

} // namespace Parvora

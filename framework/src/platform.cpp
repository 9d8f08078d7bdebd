/*
 * Checks that an agnostic texture belongs to platform 0 and hands back its concrete texture,
 * throwing std::logic_error on a mismatch.
 */
#include <parvex/framework/platform.h>

#include <stdexcept>

namespace Parvora
{

bool isPlatformMatch(const TextureAgnostic& texture, IntToType<0>*)
{
    return texture.mPlatform == 0;
}

const ParvexTexture_& castToConcrete(const TextureAgnostic& texture, IntToType<0>* platform)
{
    if (!isPlatformMatch(texture, platform))
        throw std::logic_error("isPlatformMatch(texture)");
    return texture.mTexture;
}

} // namespace Parvora

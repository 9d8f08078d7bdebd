/*
 * Holds the table of channel-use names and hands it out by reference, so parseChannel can turn a
 * channel's names text into a ChannelUse.
 */
#include <parvex/framework/channeluse.h>

namespace Parvora
{

// The index of each name is its ChannelUse value: parseChannel casts the index of the matching
// entry to ChannelUse, so reordering breaks that lookup.
ChannelNameTable gChannelNames = {
    "diffuse",
    "baseColor",
    "opacity",
    "emissive",
    "ambient",
    "ambientOcclusion",
    "mask",
    "normal",
    "bump",
    "height",
    "displacement",
    "specular",
    "specularLevel",
    "specularColor",
    "glossiness",
    "roughness",
    "anisotropyLevel",
    "anisotropyAngle",
    "transmissive",
    "reflection",
    "refraction",
    "environment",
    "IOR",
    "scattering0",
    "scattering1",
    "scattering2",
    "scattering3",
    "metallic",
    "any",
    "UNKNOWN",
};

const ChannelNameTable& getChannelNames()
{
    return gChannelNames;
}

} // namespace Parvora

#pragma once

// What an output or an image input represents: the index of its name in gChannelNames.

#include <cstddef>

namespace Parvora
{

using ChannelUse = int;

constexpr std::size_t ChannelUse_Count = 30;

// "UNKNOWN": an output or image input that names no channel, or a name outside the table.
constexpr ChannelUse ChannelUse_Unknown = 29;

using ChannelNameTable = const char* const[ChannelUse_Count];

// "diffuse", "baseColor", ... "metallic", "any", "UNKNOWN", indexed by ChannelUse.
extern ChannelNameTable gChannelNames;

const ChannelNameTable& getChannelNames();

} // namespace Parvora

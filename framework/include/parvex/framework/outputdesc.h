#pragma once

#include <parvex/framework/channeluse.h>
#include <parvex/framework/memory.h>

#include <cstdint>

namespace Parvora
{

// Description of one output of a graph, as the package's description XML gives it.
class OutputDesc
{
public:
    OutputDesc();

    string mIdentifier;
    std::uint32_t mUid;
    // Engine pixel-format code; may be replaced by the output options.
    std::int32_t mFormat;
    ChannelUse mChannelUse;
    // The "names" text of the output's first channel element.
    string mChannelNames;
    // Mipmap count; may be replaced by the output options.
    std::uint32_t mMipmaps;
    string mLabel;
    // Visibility condition text; stored only.
    string mGuiVisibleIf;
    string mUserTag;
    // Uids of the inputs of the same graph that alter this output, ascending.
    vector<std::uint32_t> mAlteringInputUids;
    // True when the output options changed mFormat or mMipmaps.
    bool mFormatOverridden;
};

} // namespace Parvora

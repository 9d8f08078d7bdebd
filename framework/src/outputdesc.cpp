/*
 * Gives an output description a zero uid, format and mipmaps, unknown channel use and no override.
 */
#include <parvex/framework/outputdesc.h>

namespace Parvora
{

OutputDesc::OutputDesc() : mUid(0), mFormat(0), mChannelUse(ChannelUse_Unknown), mMipmaps(0), mFormatOverridden(false)
{
}

} // namespace Parvora

/*
 * Defaults allow every format class (the low eleven bits set) and mipmap mode 0, which keeps each
 * output's described mipmaps.
 */
#include <parvex/framework/outputoptions.h>

namespace Parvora
{

OutputOptions::OutputOptions() : mAllowedFormats(0x7FF), mMipmapMode(0) {}

} // namespace Parvora

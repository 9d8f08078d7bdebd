/*
 * Default-constructs an output format with -1 for format and mipmaps, and compares two formats
 * field by field, including each of the four per-component entries.
 */
#include <parvex/framework/outputformat.h>

namespace Parvora
{

OutputFormat::OutputFormat() : format(-1), mipmaps(-1), derivedParam1(0), derivedParam2(-1), derivedParam3(-1)
{
    for (int i = 0; i < 4; ++i)
        perComponent[i] = Component{0xFFFFFFFFu, i, 0.0f, 1.0f};
}

bool operator==(const OutputFormat& a, const OutputFormat& b)
{
    if (a.format != b.format || a.mipmaps != b.mipmaps || a.derivedParam1 != b.derivedParam1 ||
        a.derivedParam2 != b.derivedParam2 || a.derivedParam3 != b.derivedParam3)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        const OutputFormat::Component& x = a.perComponent[i];
        const OutputFormat::Component& y = b.perComponent[i];
        // Levels are compared as floats, so a NaN level makes two otherwise identical formats
        // unequal.
        if (x.outputUid != y.outputUid || x.componentIndex != y.componentIndex || !(x.levelMin == y.levelMin) ||
            !(x.levelMax == y.levelMax))
            return false;
    }
    return true;
}

bool operator!=(const OutputFormat& a, const OutputFormat& b)
{
    return !(a == b);
}

} // namespace Parvora

#pragma once
// The StackFilter interface, offered by an image filter beside IZtImageFilter: how the
// host tells filters in a clip's image stack apart. Type names the kind of filter;
// Compare orders two filters (0: the same image); Convert makes this filter take over
// another one's settings, or fails.

#include "zolt/ZtResult.h"
#include "zolt/server/IZtInterface.h"

class IZtStackFilter : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "8C3E5F71-2A6B-4D19-B0E4-57F2A9C8D136";
    static constexpr const char* NAME = "StackFilter";

    // The kind of filter; never null.
    virtual const char* Type() = 0;
    virtual int Compare(IZtStackFilter* other) = 0;
    virtual ZtResult Convert(IZtStackFilter* other) = 0;
    // A text that names this filter's settings; ZTRC_NOTIMPL when it has none.
    virtual ZtResult Identifier(const char** identifier) = 0;
};

#pragma once
// The channel-adding object a package gets when its type's channels are set up:
// NewChannel starts a channel, the setters change the one just started.

#include "zolt/ZtResult.h"
#include "zolt/core/ItemType.h"

class CZtLoc_AddChannel {
public:
    CZtLoc_AddChannel() = default;
    explicit CZtLoc_AddChannel(zolt::ChannelAdder* adder) : adder_(adder) {}
    virtual ~CZtLoc_AddChannel() = default;

    bool test() const { return static_cast<bool>(adder_); }
    bool set(zolt::ChannelAdder* adder);

    // Adds a channel of a type name ("integer", "float", "string", "boolean", or a value
    // type for an object channel); a name the type has already is left as it is.
    ZtResult NewChannel(const char* name, const char* type);
    // Hides the channel from the user.
    ZtResult SetInternal();
    // The default: the float for float channels, the integer for integer ones.
    ZtResult SetDefault(double floatValue, int intValue);
    ZtResult SetUserName(const char* userName);
    // The storage type: for an object channel the value server its value is made from
    // ("+Vdl.DataSrv"); the host makes every item's value of the channel from it.
    ZtResult SetStorage(const char* storage);

protected:
    zolt::Ref<zolt::ChannelAdder> adder_;
};

class CZtUser_AddChannel : public CZtLoc_AddChannel {
public:
    using CZtLoc_AddChannel::CZtLoc_AddChannel;
};

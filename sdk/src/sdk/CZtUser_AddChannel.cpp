/*
 * Wraps a channel adder and turns its boolean answers into result codes; every call fails while no
 * adder is held.
 */
#include "zolt/sdk/CZtUser_AddChannel.h"

bool CZtLoc_AddChannel::set(zolt::ChannelAdder* adder)
{
    adder_ = zolt::Ref<zolt::ChannelAdder>(adder);
    return adder != nullptr;
}

ZtResult CZtLoc_AddChannel::NewChannel(const char* name, const char* type)
{
    // NewChannel answers invalid argument for every failure, including a refusal by the adder,
    // while the other calls answer failed.
    if (!adder_ || !name || !type)
        return ZTRC_INVALIDARG;
    return adder_->newChannel(name, type) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_AddChannel::SetInternal()
{
    return adder_ && adder_->setInternal() ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_AddChannel::SetDefault(double floatValue, int intValue)
{
    return adder_ && adder_->setDefault(floatValue, intValue) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_AddChannel::SetUserName(const char* userName)
{
    // Null strings are refused before they reach the adder.
    return adder_ && userName && adder_->setUserName(userName) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_AddChannel::SetStorage(const char* storage)
{
    return adder_ && storage && adder_->setStorage(storage) ? ZT_OK : ZTRC_FAILED;
}

#pragma once
// The one place where a call from the host into plug-in code maps exceptions: a thrown
// unsigned is the call's result code, any other exception becomes ZTRC_FAILED, and
// nothing escapes into the host.

#include "zolt/ZtResult.h"

namespace zt {
namespace Details {

// Runs a call that answers a result code.
template <class F>
ZtResult Guard(F&& call) noexcept
{
    try {
        return call();
    } catch (unsigned code) {
        return code;
    } catch (...) {
        return ZTRC_FAILED;
    }
}

// Runs a call that answers nothing; answers the code it threw, or ZT_OK.
template <class F>
ZtResult GuardVoid(F&& call) noexcept
{
    try {
        call();
        return ZT_OK;
    } catch (unsigned code) {
        return code;
    } catch (...) {
        return ZTRC_FAILED;
    }
}

} // namespace Details
} // namespace zt

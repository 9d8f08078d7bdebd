#pragma once
// Result codes of the host and its SDK. A code with the top bit set is a failure.

using ZtResult = unsigned int;

constexpr ZtResult ZT_OK = 0x00000000u;            // success
constexpr ZtResult ZT_FALSE = 0x00000001u;         // success, answering "no"
constexpr ZtResult ZTRC_FAILED = 0x80000000u;      // generic failure
constexpr ZtResult ZTRC_NOTIMPL = 0x80000001u;     // not implemented
constexpr ZtResult ZTRC_OUTOFMEMORY = 0x80000002u; // a table or buffer could not grow
constexpr ZtResult ZTRC_INVALIDARG = 0x80000003u;  // an argument is missing or malformed
constexpr ZtResult ZTRC_NOINTERFACE = 0x80000004u; // the object does not offer that interface
constexpr ZtResult ZTRC_ABORT = 0x80000005u;       // the user cancelled
constexpr ZtResult ZTRC_NOTFOUND = 0x80000006u;    // no such item, channel, command or value
constexpr ZtResult ZTRC_NOSCENE = 0x80000017u;     // no scene is current

// True when the code means success.
constexpr bool ZtSucceeded(ZtResult rc) { return (rc & 0x80000000u) == 0; }
// True when the code means failure.
constexpr bool ZtFailed(ZtResult rc) { return (rc & 0x80000000u) != 0; }

/*
 * Passes zt::RunInterruptCleanup to filewrite::stopOnSignals and answers its result.
 */
#include "SignalStop.h"

#include "filewrite/SignalStop.h"
#include "zolt/server/Module.h"

namespace zolt::headless {

bool StopOnSignals()
{
    return filewrite::stopOnSignals(&zt::RunInterruptCleanup);
}

} // namespace zolt::headless

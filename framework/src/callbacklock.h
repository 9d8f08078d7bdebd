#pragma once

// The one lock that every renderer's render thread holds while it calls back into the integration:
// the callbacks of all renderers run one at a time.
//
// A callback on an instance also holds that instance's graph-state lock, which the instance's
// destruction takes: destroying an instance waits for a callback running on it, and for nothing
// else. Since no two callbacks run at once, a callback that destroys an instance never waits for
// another callback, so renderers whose callbacks destroy each other's instances cannot wait for
// each other. Recursive: a callback may destroy instances, its own included.

#include <mutex>

namespace Parvora
{
namespace Details
{

std::recursive_mutex& callbackLock();

} // namespace Details
} // namespace Parvora

/*
 * Sets the defaults of RenderOptions: its memory budget and cores count.
 */
#include <parvex/framework/renderoptions.h>

namespace Parvora
{

RenderOptions::RenderOptions() : mMemoryBudget(0x20000000u), mCoresCount(32) {}

} // namespace Parvora

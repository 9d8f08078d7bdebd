#include "engine.h"

namespace Parvora
{
namespace Details
{

std::uint32_t Engine::mLastInstanceUid = 0;

Engine::Engine() : mInstanceUid((++mLastInstanceUid) | 0x80000000u), mReleasePending(false) {}

Engine::~Engine() = default;

void Engine::enqueueRelease(const TextureAgnostic& texture)
{
    std::lock_guard<std::mutex> lock(mReleaseMutex);
    mReleaseQueue.push_back(texture);
    mReleasePending.store(true);
}

} // namespace Details
} // namespace Parvora

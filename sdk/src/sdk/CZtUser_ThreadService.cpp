/*
 * Wraps host thread objects for the SDK. A mutex handle holds a counted reference whose Enter and
 * Leave do nothing while it is empty, and a mutex lock gets its mutex through the thread service.
 */
#include "zolt/sdk/CZtUser_ThreadService.h"

#include "zolt/core/Host.h"

bool CZtUser_ThreadMutex::set(zolt::ThreadMutex* mutex)
{
    mutex_ = zolt::Ref<zolt::ThreadMutex>(mutex);
    return mutex != nullptr;
}

void CZtUser_ThreadMutex::Enter()
{
    if (mutex_)
        mutex_->enter();
}

void CZtUser_ThreadMutex::Leave()
{
    if (mutex_)
        mutex_->leave();
}

bool CZtUser_ThreadService::IsMainThread() const
{
    zolt::Host* host = zolt::Host::current();
    // Reports false, rather than failing, when no host is current.
    return host && host->threads().isMainThread();
}

bool CZtUser_ThreadService::NewMutex(CZtUser_ThreadMutex& mutex) const
{
    return mutex.set(zolt::makeRef<zolt::ThreadMutex>().get());
}

CZtMutexLock::CZtMutexLock()
{
    CZtUser_ThreadService().NewMutex(mutex_);
}

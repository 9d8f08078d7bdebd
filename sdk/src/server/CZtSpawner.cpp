/*
 * Finds a spawner factory by name at construction, searching for an empty name when given null,
 * and uses it to make server objects. Alloc gives the caller one counted reference and returns the
 * object's implementation pointer.
 */
#include "zolt/server/CZtSpawner.h"

#include "zolt/server/Registration.h"
#include "zolt/server/ServerObject.h"

CZtSpawnerCommon::CZtSpawnerCommon(const char* name)
    : factory_(zt::FindSpawner(name ? name : ""))
{
}

void* CZtSpawnerCommon::Alloc(zolt::RefObject** ppvObj)
{
    if (!ppvObj)
        return nullptr; // the object would have no owner
    *ppvObj = nullptr;
    // With no factory, Alloc returns null and TestInterfaceRC gives ZT_FALSE.
    if (!factory_)
        return nullptr;
    zolt::Ref<zt::ServerObject> object = factory_->NewObject();
    if (!object)
        return nullptr;
    object->addRef(); // the receiver's reference
    *ppvObj = object.get();
    return object->Object();
}

ZtResult CZtSpawnerCommon::TestInterfaceRC(const char* guid) const
{
    return factory_ ? factory_->TestInterface(guid) : ZT_FALSE;
}

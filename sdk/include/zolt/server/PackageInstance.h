#pragma once
// The PackageInstance interface of an item's instance object: initialised with its item
// when the item is made, told after a scene load, told that its item is doomed, and
// cleaned up when the item leaves its scene.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class Item;
} // namespace zolt

class IZtPackageInstance : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "18952E83-1C38-44E6-9606-3C5F226D3253";
    static constexpr const char* NAME = "PackageInstance";

    // The item, and its super type's instance item (null in this host).
    virtual ZtResult Initialize(zolt::Item* item, zolt::Item* super) = 0;
    virtual ZtResult AfterLoad() = 0;
    virtual void Doomed() = 0;
    virtual void Cleanup() = 0;
};

// Implementation base of the PackageInstance interface.
class CZtImpl_PackageInstance {
public:
    virtual ~CZtImpl_PackageInstance() = default;

    // Right after the item got its channels, before listeners hear of the item.
    virtual ZtResult pins_Initialize(zolt::Item* item, zolt::Item* super);
    // When the item is removed or its scene closed: first doomed, then clean-up.
    virtual void pins_Cleanup() {}
    // After the item's scene was loaded.
    virtual ZtResult pins_AfterLoad();
    virtual void pins_Doomed() {}
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindPackageInstance(CZtImpl_PackageInstance* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_PackageInstance : public zt::InterfaceAdapter {
public:
    CZtIfc_PackageInstance() : InterfaceAdapter(IZtPackageInstance::GUID, IZtPackageInstance::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindPackageInstance(static_cast<T*>(object));
    }
};

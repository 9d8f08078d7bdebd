#pragma once
// The Package interface of an item type's server: the host sets the type's channels up
// (once, before the first item of the type is made), attaches an instance object to
// every new item, asks which interfaces those instances offer, and is told when a
// scene has been loaded.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class ChannelAdder;
class RefObject;
class Scene;
} // namespace zolt

class IZtPackage : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "7B867022-7766-428A-9484-5F2DCFF4D875";
    static constexpr const char* NAME = "Package";

    virtual ZtResult SetupChannels(zolt::ChannelAdder* addChan) = 0;
    // Puts the new instance object into *ppvObj with one reference for the host.
    virtual ZtResult Attach(zolt::RefObject** ppvObj) = 0;
    // ZT_OK when the instances offer the interface, ZT_FALSE when not.
    virtual ZtResult TestInterface(const char* guid) = 0;
    virtual ZtResult PostLoad(zolt::Scene* scene) = 0;
};

// Implementation base of the Package interface; every method answers ZTRC_NOTIMPL
// unless overridden.
class CZtImpl_Package {
public:
    virtual ~CZtImpl_Package() = default;

    // Adds the type's channels through the host's channel adder (wrap it in a
    // CZtUser_AddChannel).
    virtual ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan);
    // Makes the instance of a new item (typically through a CZtSpawner) into *ppvObj.
    virtual ZtResult pkg_Attach(zolt::RefObject** ppvObj);
    virtual ZtResult pkg_TestInterface(const char* guid);
    virtual ZtResult pkg_PostLoad(zolt::Scene* scene);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindPackage(CZtImpl_Package* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_Package : public zt::InterfaceAdapter {
public:
    CZtIfc_Package() : InterfaceAdapter(IZtPackage::GUID, IZtPackage::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindPackage(static_cast<T*>(object));
    }
};

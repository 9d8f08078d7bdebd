/*
 * Default Package server methods, each answering ZTRC_NOTIMPL, plus PackageBinding, which exposes
 * a CZtImpl_Package as IZtPackage by forwarding each call through Guard. Attach also makes sure
 * the caller only ever gets an object on success.
 */
#include "zolt/server/Package.h"

#include "zolt/server/Guard.h"

ZtResult CZtImpl_Package::pkg_SetupChannels(zolt::ChannelAdder* addChan)
{
    (void)addChan;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Package::pkg_Attach(zolt::RefObject** ppvObj)
{
    (void)ppvObj;
    // Default: no instance is attached, so PackageBridge gives new items no instance.
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Package::pkg_TestInterface(const char* guid)
{
    (void)guid;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Package::pkg_PostLoad(zolt::Scene* scene)
{
    (void)scene;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class PackageBinding : public IZtPackage {
public:
    explicit PackageBinding(CZtImpl_Package* object) : o_(object) {}

    ZtResult SetupChannels(zolt::ChannelAdder* addChan) override
    {
        return Guard([&] { return o_->pkg_SetupChannels(addChan); });
    }
    ZtResult Attach(zolt::RefObject** ppvObj) override
    {
        if (!ppvObj)
            return ZTRC_INVALIDARG;
        *ppvObj = nullptr;
        ZtResult rc = Guard([&] { return o_->pkg_Attach(ppvObj); });
        // An object handed out together with a failure code is released, so the caller never holds
        // an object after a failure.
        if (ZtFailed(rc) && *ppvObj) {
            (*ppvObj)->release();
            *ppvObj = nullptr;
        }
        return rc;
    }
    ZtResult TestInterface(const char* guid) override
    {
        return Guard([&] { return o_->pkg_TestInterface(guid); });
    }
    ZtResult PostLoad(zolt::Scene* scene) override
    {
        return Guard([&] { return o_->pkg_PostLoad(scene); });
    }

private:
    CZtImpl_Package* o_;
};

} // namespace

// The binding keeps a plain pointer to the package object and does not delete it.
std::unique_ptr<IZtInterface> BindPackage(CZtImpl_Package* object)
{
    return std::make_unique<PackageBinding>(object);
}

} // namespace Details
} // namespace zt

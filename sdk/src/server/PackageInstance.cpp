/*
 * Default package instance methods that accept Initialize and AfterLoad with ZT_OK, plus
 * PackageInstanceBinding. The binding exposes a CZtImpl_PackageInstance as IZtPackageInstance by
 * forwarding each call through Guard or GuardVoid; Doomed and Cleanup return nothing to the host.
 */
#include "zolt/server/PackageInstance.h"

#include "zolt/server/Guard.h"

ZtResult CZtImpl_PackageInstance::pins_Initialize(zolt::Item* item, zolt::Item* super)
{
    (void)item;
    (void)super;
    // The super item is ignored by default, and PackageBridge passes nullptr for it.
    return ZT_OK;
}

ZtResult CZtImpl_PackageInstance::pins_AfterLoad()
{
    return ZT_OK;
}

namespace zt {
namespace Details {

namespace {

class PackageInstanceBinding : public IZtPackageInstance {
public:
    explicit PackageInstanceBinding(CZtImpl_PackageInstance* object) : o_(object) {}

    ZtResult Initialize(zolt::Item* item, zolt::Item* super) override
    {
        return Guard([&] { return o_->pins_Initialize(item, super); });
    }
    ZtResult AfterLoad() override
    {
        return Guard([&] { return o_->pins_AfterLoad(); });
    }
    void Doomed() override
    {
        GuardVoid([&] { o_->pins_Doomed(); });
    }
    void Cleanup() override
    {
        GuardVoid([&] { o_->pins_Cleanup(); });
    }

private:
    CZtImpl_PackageInstance* o_;
};

} // namespace

// The binding keeps a plain pointer to the instance object and does not delete it.
std::unique_ptr<IZtInterface> BindPackageInstance(CZtImpl_PackageInstance* object)
{
    return std::make_unique<PackageInstanceBinding>(object);
}

} // namespace Details
} // namespace zt

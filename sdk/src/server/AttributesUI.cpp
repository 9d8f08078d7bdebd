/*
 * Gives the default UI value hints for an attribute. The object atrui_UIValue returns for the
 * index is wrapped in a server object that offers IZtUIValueHints, and that wrapper is handed out
 * with one reference for the host. AttributesUIBinding forwards through Guard and makes sure a
 * failure never comes back with an object.
 */
#include "zolt/server/AttributesUI.h"

#include "zolt/server/Guard.h"
#include "zolt/server/ServerObject.h"

ZtResult CZtImpl_AttributesUI::atrui_UIValueHints(unsigned index, zolt::RefObject** ppvObj)
{
    if (!ppvObj)
        return ZTRC_INVALIDARG;
    zolt::Ref<zolt::RefObject> wrapped = zt::Details::WrapUIValue(atrui_UIValue(index));
    // A null from atrui_UIValue gives an empty wrapper, reported as not implemented.
    if (!wrapped)
        return ZTRC_NOTIMPL;
    wrapped->addRef(); // the host's reference
    *ppvObj = wrapped.get();
    return ZT_OK;
}

namespace zt {
namespace Details {

namespace {

class AttributesUIBinding : public IZtAttributesUI {
public:
    explicit AttributesUIBinding(CZtImpl_AttributesUI* object) : o_(object) {}

    ZtResult UIValueHints(unsigned index, zolt::RefObject** ppvObj) override
    {
        if (!ppvObj)
            return ZTRC_INVALIDARG;
        *ppvObj = nullptr;
        ZtResult rc = Guard([&] { return o_->atrui_UIValueHints(index, ppvObj); });
        // An implementation that set the slot and then failed has its object released here, so the
        // caller sees either success with an object or failure with null.
        if (ZtFailed(rc) && *ppvObj) {
            (*ppvObj)->release();
            *ppvObj = nullptr;
        }
        return rc;
    }

private:
    CZtImpl_AttributesUI* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindAttributesUI(CZtImpl_AttributesUI* object)
{
    return std::make_unique<AttributesUIBinding>(object);
}

zolt::Ref<zolt::RefObject> WrapUIValue(CZtImpl_UIValueHints* object)
{
    if (!object)
        return {};
    // Held in a unique_ptr until the wrapper exists, so the object is deleted if building the
    // wrapper throws.
    std::unique_ptr<CZtImpl_UIValueHints> owned(object);
    zolt::Ref<ServerObject> wrapper(new ServerObject(
        owned.get(), [](void* o) { delete static_cast<CZtImpl_UIValueHints*>(o); }, {}));
    owned.release(); // the wrapper owns it now
    wrapper->AddInterface(IZtUIValueHints::GUID, IZtUIValueHints::NAME, BindUIValueHints(object));
    return wrapper;
}

} // namespace Details
} // namespace zt

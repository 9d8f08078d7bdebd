#pragma once
// The AttributesUI interface: the object that tells the host how to show one argument
// (a popup, an item choice menu, or an object whose UI value hints carry a form).

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"
#include "zolt/server/UIValueHints.h"

#include "zolt/core/RefObject.h"

class IZtAttributesUI : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "54E13D48-9E88-46BC-AD2C-BBF2B105AD9A";
    static constexpr const char* NAME = "AttributesUI";

    // Puts the hints object of argument index into *ppvObj with one reference for the
    // host; ZTRC_NOTIMPL when the argument has none.
    virtual ZtResult UIValueHints(unsigned index, zolt::RefObject** ppvObj) = 0;
};

// Implementation base of the AttributesUI interface.
class CZtImpl_AttributesUI {
public:
    virtual ~CZtImpl_AttributesUI() = default;

    // By default: the object atrui_UIValue makes, handed out inside a server object
    // that owns it; ZTRC_NOTIMPL when it makes none.
    virtual ZtResult atrui_UIValueHints(unsigned index, zolt::RefObject** ppvObj);
    // A newly allocated popup or menu for argument index (the SDK takes it over), or
    // null for none.
    virtual CZtImpl_UIValueHints* atrui_UIValue(unsigned index)
    {
        (void)index;
        return nullptr;
    }
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindAttributesUI(CZtImpl_AttributesUI* object);
// A server object that owns a UI value object and offers its UIValueHints; empty
// for null.
zolt::Ref<zolt::RefObject> WrapUIValue(CZtImpl_UIValueHints* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_AttributesUI : public zt::InterfaceAdapter {
public:
    CZtIfc_AttributesUI() : InterfaceAdapter(IZtAttributesUI::GUID, IZtAttributesUI::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindAttributesUI(static_cast<T*>(object));
    }
};

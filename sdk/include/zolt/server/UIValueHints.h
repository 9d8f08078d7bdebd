#pragma once
// The UIValueHints interface: how the host shows a value. Popups list entries (user
// names, internal names, tool tips); item choice menus let the host offer the scene's
// items that pass ItemTest; an item's instance can carry a form command list.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class Item;
} // namespace zolt

// Flags of uiv_Flags.
constexpr unsigned ZT_UIVALUE_POPUP = 0x01u;      // entries through PopCount and the Pop names
constexpr unsigned ZT_UIVALUE_ITEMTEST = 0x08u;   // items offered through ItemTest
constexpr unsigned ZT_UIVALUE_ITEMNONE = 0x10u;   // with ItemTest: "none" is offered too
constexpr unsigned ZT_UIVALUE_FORMLIST = 0x20u;   // a form command list

class IZtUIValueHints : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "DD47D80F-425B-46E0-9D8F-F595FE93127D";
    static constexpr const char* NAME = "UIValueHints";

    virtual ZtResult Flags(unsigned* flags) = 0;
    virtual ZtResult PopCount(unsigned* count) = 0;
    // A null text when the object has none.
    virtual ZtResult PopUserName(unsigned index, const char** name) = 0;
    virtual ZtResult PopInternalName(unsigned index, const char** name) = 0;
    virtual ZtResult PopToolTip(unsigned index, const char** tip) = 0;
    virtual ZtResult PopIconSize(int* w, int* h) = 0;
    // ZT_OK when the item is offered, ZT_FALSE when not.
    virtual ZtResult ItemTest(zolt::Item* item) = 0;
    virtual ZtResult FormCommandListCount(int* count) = 0;
    // The text stays valid until the object rebuilds its list.
    virtual ZtResult FormCommandListByIndex(int index, const char** command) = 0;
};

// Implementation base of the UIValueHints interface: no flags, no entries, every item
// offered, and ZTRC_NOTIMPL for the rest.
class CZtImpl_UIValueHints {
public:
    virtual ~CZtImpl_UIValueHints() = default;

    virtual unsigned uiv_Flags() { return 0; }
    virtual unsigned uiv_PopCount() { return 0; }
    virtual const char* uiv_PopUserName(unsigned index);
    virtual const char* uiv_PopInternalName(unsigned index);
    virtual ZtResult uiv_PopToolTip(unsigned index, const char** tip);
    virtual ZtResult uiv_PopIconSize(int* w, int* h);
    virtual bool uiv_ItemTest(zolt::Item* item);
    virtual ZtResult uiv_FormCommandListCount(int* count);
    virtual ZtResult uiv_FormCommandListByIndex(int index, const char** command);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindUIValueHints(CZtImpl_UIValueHints* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_UIValueHints : public zt::InterfaceAdapter {
public:
    CZtIfc_UIValueHints() : InterfaceAdapter(IZtUIValueHints::GUID, IZtUIValueHints::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindUIValueHints(static_cast<T*>(object));
    }
};

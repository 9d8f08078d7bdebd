/*
 * Supplies default behaviour for the UI value hints methods and adapts them to the hints
 * interface. The defaults offer no names, no tooltip or icon size and no form command list, and
 * they accept every item. The binding rejects null out-pointers, clears text out-pointers before
 * each call, and runs every method under Guard.
 */
#include "zolt/server/UIValueHints.h"

#include "zolt/server/Guard.h"

const char* CZtImpl_UIValueHints::uiv_PopUserName(unsigned index)
{
    (void)index;
    // A null name; UIValueView turns it into an empty string.
    return nullptr;
}

const char* CZtImpl_UIValueHints::uiv_PopInternalName(unsigned index)
{
    (void)index;
    return nullptr;
}

ZtResult CZtImpl_UIValueHints::uiv_PopToolTip(unsigned index, const char** tip)
{
    (void)index;
    (void)tip;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_UIValueHints::uiv_PopIconSize(int* w, int* h)
{
    (void)w;
    (void)h;
    return ZTRC_NOTIMPL;
}

bool CZtImpl_UIValueHints::uiv_ItemTest(zolt::Item* item)
{
    (void)item;
    // Because every item passes, a server that sets the item-test flag without overriding this
    // gets every scene item from UIValueView::items.
    return true;
}

ZtResult CZtImpl_UIValueHints::uiv_FormCommandListCount(int* count)
{
    (void)count;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_UIValueHints::uiv_FormCommandListByIndex(int index, const char** command)
{
    (void)index;
    (void)command;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class UIValueHintsBinding : public IZtUIValueHints {
public:
    explicit UIValueHintsBinding(CZtImpl_UIValueHints* object) : o_(object) {}

    ZtResult Flags(unsigned* flags) override
    {
        if (!flags)
            return ZTRC_INVALIDARG;
        // The lambda reports ZT_OK itself, since uiv_Flags returns the flags and not a result
        // code.
        return Guard([&] { *flags = o_->uiv_Flags(); return ZT_OK; });
    }
    ZtResult PopCount(unsigned* count) override
    {
        if (!count)
            return ZTRC_INVALIDARG;
        return Guard([&] { *count = o_->uiv_PopCount(); return ZT_OK; });
    }
    ZtResult PopUserName(unsigned index, const char** name) override
    {
        if (!name)
            return ZTRC_INVALIDARG;
        *name = nullptr;
        // Because *name was cleared just above, it stays null unless the override's result is
        // assigned.
        return Guard([&] { *name = o_->uiv_PopUserName(index); return ZT_OK; });
    }
    ZtResult PopInternalName(unsigned index, const char** name) override
    {
        if (!name)
            return ZTRC_INVALIDARG;
        *name = nullptr;
        return Guard([&] { *name = o_->uiv_PopInternalName(index); return ZT_OK; });
    }
    ZtResult PopToolTip(unsigned index, const char** tip) override
    {
        if (!tip)
            return ZTRC_INVALIDARG;
        *tip = nullptr;
        // Here the override writes *tip itself and returns its own code; with the default, *tip
        // stays null.
        return Guard([&] { return o_->uiv_PopToolTip(index, tip); });
    }
    ZtResult PopIconSize(int* w, int* h) override
    {
        // w and h are passed on as given, without a null check; the default ignores them.
        return Guard([&] { return o_->uiv_PopIconSize(w, h); });
    }
    ZtResult ItemTest(zolt::Item* item) override
    {
        // The bool becomes ZT_OK or ZT_FALSE, and UIValueView::itemTest counts only ZT_OK as a
        // pass.
        return Guard([&] { return o_->uiv_ItemTest(item) ? ZT_OK : ZT_FALSE; });
    }
    ZtResult FormCommandListCount(int* count) override
    {
        if (!count)
            return ZTRC_INVALIDARG;
        // The default fails and leaves *count as it was, so UIValueView lists no form commands.
        return Guard([&] { return o_->uiv_FormCommandListCount(count); });
    }
    ZtResult FormCommandListByIndex(int index, const char** command) override
    {
        if (!command)
            return ZTRC_INVALIDARG;
        *command = nullptr;
        return Guard([&] { return o_->uiv_FormCommandListByIndex(index, command); });
    }

private:
    CZtImpl_UIValueHints* o_;
};

} // namespace

// The binding holds a plain pointer, so the object must outlive it.
std::unique_ptr<IZtInterface> BindUIValueHints(CZtImpl_UIValueHints* object)
{
    return std::make_unique<UIValueHintsBinding>(object);
}

} // namespace Details
} // namespace zt

/*
 * Reads a server's UI value hints as plain C++ values. The constructor finds the hints interface
 * once, on the object or on an item's instance. After that, every getter falls back to zero, empty
 * or false when there is no interface or a call fails. items() combines the flags with the item
 * test to filter a scene.
 */
#include "zolt/server/UIValueView.h"

#include "zolt/core/Item.h"
#include "zolt/core/Scene.h"
#include "zolt/server/ServerObject.h"
#include "zolt/server/UIValueHints.h"

namespace zt {

UIValueView::UIValueView(zolt::Ref<zolt::RefObject> object) : object_(std::move(object))
{
    zolt::RefObject* target = object_.get();
    // An item whose instance is null, or is not a ServerObject, ends with no hints.
    if (auto* item = dynamic_cast<zolt::Item*>(target))
        target = item->instance().get(); // an item's hints come from its instance
    if (auto* so = dynamic_cast<ServerObject*>(target))
        hints_ = so->Query<IZtUIValueHints>();
}

unsigned UIValueView::flags() const
{
    unsigned f = 0;
    // A failing Flags call gives 0 rather than a partial value, so no flag test passes.
    if (!hints_ || ZtFailed(hints_->Flags(&f)))
        return 0;
    return f;
}

unsigned UIValueView::count() const
{
    unsigned n = 0;
    if (!hints_ || ZtFailed(hints_->PopCount(&n)))
        return 0;
    return n;
}

std::string UIValueView::userName(unsigned index) const
{
    const char* s = nullptr;
    // A failed call and a null string both read as empty, so a missing name looks like an empty
    // one.
    if (!hints_ || ZtFailed(hints_->PopUserName(index, &s)) || !s)
        return {};
    return s;
}

std::string UIValueView::internalName(unsigned index) const
{
    const char* s = nullptr;
    if (!hints_ || ZtFailed(hints_->PopInternalName(index, &s)) || !s)
        return {};
    return s;
}

std::string UIValueView::toolTip(unsigned index) const
{
    const char* s = nullptr;
    if (!hints_ || ZtFailed(hints_->PopToolTip(index, &s)) || !s)
        return {};
    return s;
}

std::vector<std::string> UIValueView::userNames() const
{
    std::vector<std::string> out;
    unsigned n = count();
    // One entry per index, even for a missing name, so positions line up with internalNames().
    for (unsigned i = 0; i < n; ++i)
        out.push_back(userName(i));
    return out;
}

std::vector<std::string> UIValueView::internalNames() const
{
    std::vector<std::string> out;
    unsigned n = count();
    for (unsigned i = 0; i < n; ++i)
        out.push_back(internalName(i));
    return out;
}

bool UIValueView::itemTest(zolt::Item& item) const
{
    return hints_ && hints_->ItemTest(&item) == ZT_OK;
}

std::vector<zolt::Item*> UIValueView::items(zolt::Scene& scene) const
{
    std::vector<zolt::Item*> out;
    // Without the item-test flag nothing is tested and the list is empty, even if ItemTest would
    // accept items.
    if (!hints_ || !(flags() & ZT_UIVALUE_ITEMTEST))
        return out;
    for (int i = 0; i < scene.itemCount(); ++i) {
        zolt::Item* item = scene.item(i);
        if (item && itemTest(*item))
            out.push_back(item);
    }
    return out;
}

std::vector<std::string> UIValueView::formCommands() const
{
    std::vector<std::string> out;
    int n = 0;
    if (!hints_ || ZtFailed(hints_->FormCommandListCount(&n)))
        return out;
    for (int i = 0; i < n; ++i) {
        const char* line = nullptr;
        // Stops at the first failing or null line, so the list can be shorter than the count: a
        // count of 3 with index 1 failing gives one command.
        if (ZtFailed(hints_->FormCommandListByIndex(i, &line)) || !line)
            break;
        out.emplace_back(line);
    }
    return out;
}

} // namespace zt

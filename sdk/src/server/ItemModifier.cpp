/*
 * Supplies the default item modifier behaviour and its host binding. mod_Reset caches in items_
 * the scene items whose type is any listed type and that Include accepts. mod_ItemAt and mod_Alloc
 * then address items by their index in that cache, so Reset must run before either of them, and
 * each Reset renumbers the items. Tags are rebuilt from ItemType, ItemTypeList and GraphNames.
 * EvalModifierBinding forwards the IZtEvalModifier calls to the server object through Guard.
 */
#include "zolt/server/ItemModifier.h"

#include <sstream>

#include "zolt/core/Host.h"
#include "zolt/server/Guard.h"

// Default: an element never reports itself as still valid for its item.
bool CZtItemModifierElement::Test(zolt::Item* item)
{
    (void)item;
    return false;
}

// Default: every item of a listed type is accepted.
bool CZtItemModifierServer::Include(zolt::Item* item)
{
    (void)item;
    return true;
}

ZtResult CZtItemModifierServer::mod_Reset(zolt::Scene* scene, unsigned* count)
{
    // items_ is emptied before the arguments are checked, so a rejected Reset leaves no stale list
    // behind for mod_ItemAt.
    items_.clear();
    zolt::Host* host = scene ? scene->host() : nullptr;
    if (!host || !count)
        return ZTRC_INVALIDARG;
    const char* list = ItemTypeList();
    const char* single = ItemType();
    // A non-null ItemTypeList is used in place of ItemType. Names are separated by whitespace, so
    // "mesh light" gives two lookups. With neither set, the stream is empty and no item gets
    // listed.
    std::istringstream names(list ? list : single ? single : "");
    std::vector<int> types;
    for (std::string name; names >> name;) {
        // Type names the host does not know are skipped.
        int type = host->itemTypes().lookup(name);
        if (type >= 0)
            types.push_back(type);
    }
    // Items in scene order; an item of several listed types once.
    for (int i = 0; i < scene->itemCount(); ++i) {
        zolt::Item* item = scene->item(i);
        bool listed = false;
        // An item counts if its type isA any listed type. Once listed is true, the || stops
        // calling isA.
        for (int type : types)
            listed = listed || host->itemTypes().isA(item->type(), type);
        if (listed && Include(item))
            items_.emplace_back(item);
    }
    *count = static_cast<unsigned>(items_.size());
    return ZT_OK;
}

zolt::Item* CZtItemModifierServer::mod_ItemAt(unsigned index) const
{
    // An index past the end gives nullptr, which mod_Alloc turns into ZTRC_INVALIDARG.
    return index < items_.size() ? items_[index].raw() : nullptr;
}

ZtResult CZtItemModifierServer::mod_Alloc(unsigned index, zolt::Evaluation* evaluation, CZtItemModifierElement** element)
{
    zolt::Item* item = mod_ItemAt(index);
    if (!item || !evaluation || !element)
        return ZTRC_INVALIDARG;
    CZtUser_Evaluation wrapped(evaluation);
    *element = Alloc(wrapped, item);
    // A null element from Alloc is reported as ZTRC_FAILED.
    return *element ? ZT_OK : ZTRC_FAILED;
}

void CZtItemModifierServer::buildTags()
{
    // The list is rebuilt from scratch. For example, with only ItemType "mesh" set, both
    // modifier.typeList and modifier.required get "mesh". modifier.graphList is added only for a
    // non-empty GraphNames.
    tags_.clear();
    const char* single = ItemType();
    const char* list = ItemTypeList();
    const char* graphs = GraphNames();
    if (list || single)
        tags_.emplace_back("modifier.typeList", list ? list : single);
    if (single)
        tags_.emplace_back("modifier.required", single);
    if (graphs && *graphs)
        tags_.emplace_back("modifier.graphList", graphs);
}

unsigned CZtItemModifierServer::tag_Count()
{
    // tag_Count always rebuilds the list. tag_Describe builds it only when it is empty, so its
    // values are as fresh as the last tag_Count.
    buildTags();
    return static_cast<unsigned>(tags_.size());
}

ZtResult CZtItemModifierServer::tag_Describe(unsigned index, const char** name, const char** value)
{
    if (tags_.empty())
        buildTags();
    if (index >= tags_.size())
        return ZTRC_NOTFOUND;
    *name = tags_[index].first.c_str();
    *value = tags_[index].second.c_str();
    return ZT_OK;
}

namespace zt {
namespace Details {

namespace {

class EvalModifierBinding : public IZtEvalModifier {
public:
    explicit EvalModifierBinding(CZtItemModifierServer* object) : o_(object) {}

    ZtResult Reset(zolt::Scene* scene, unsigned* count) override
    {
        return Guard([&] { return o_->mod_Reset(scene, count); });
    }
    zolt::Item* ItemAt(unsigned index) override
    {
        zolt::Item* item = nullptr;
        // item stays nullptr unless the lambda assigns it.
        GuardVoid([&] { item = o_->mod_ItemAt(index); });
        return item;
    }
    ZtResult Alloc(unsigned index, zolt::Evaluation* evaluation, CZtItemModifierElement** element) override
    {
        // element is cleared before the call, so any path that never writes it gives the caller
        // nullptr.
        if (!element)
            return ZTRC_INVALIDARG;
        *element = nullptr;
        return Guard([&] { return o_->mod_Alloc(index, evaluation, element); });
    }

private:
    CZtItemModifierServer* o_;
};

} // namespace

// The binding keeps a plain pointer to the server object and does not delete it.
std::unique_ptr<IZtInterface> BindEvalModifier(CZtItemModifierServer* object)
{
    return std::make_unique<EvalModifierBinding>(object);
}

} // namespace Details
} // namespace zt

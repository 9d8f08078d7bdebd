/*
 * Wraps a scene item: its identity, names, type and channels. It walks the scene's "parent" graph
 * for parenting and children. Renaming and deleting go through the item's scene and fail when the
 * item has none. The CZtLoc_ methods return codes and write through out-pointers. The CZtUser_
 * methods return plain values: -1, an empty string, zero or false when nothing is set.
 */
#include "zolt/sdk/CZtUser_Item.h"

#include "zolt/core/Host.h"
#include "zolt/sdk/CZtUser_Scene.h"

namespace {

zolt::ItemGraph* parentGraph(const zolt::Item* item)
{
    // Null when the item is null, has no scene, or its scene has no graph named "parent".
    return item && item->scene() ? item->scene()->graph("parent") : nullptr;
}

zolt::Host* hostOf(const zolt::Item* item)
{
    return item && item->scene() ? item->scene()->host() : nullptr;
}

} // namespace

bool CZtLoc_Item::set(zolt::Item* item)
{
    item_ = zolt::Ref<zolt::Item>(item);
    return item != nullptr;
}

zolt::Item* CZtLoc_Item::get() const
{
    // Adds a reference for the caller, who then owns it and must release it.
    if (item_)
        item_->addRef();
    return item_.get();
}

ZtResult CZtLoc_Item::Ident(const char** ident) const
{
    if (!item_ || !ident)
        return ZTRC_INVALIDARG;
    *ident = item_->identity().c_str();
    return ZT_OK;
}

ZtResult CZtLoc_Item::Name(const char** name) const
{
    if (!item_ || !name)
        return ZTRC_INVALIDARG;
    *name = item_->name().c_str();
    return ZT_OK;
}

ZtResult CZtLoc_Item::UniqueName(const char** name) const
{
    if (!item_ || !name)
        return ZTRC_INVALIDARG;
    *name = item_->uniqueName().c_str();
    return ZT_OK;
}

ZtResult CZtLoc_Item::SetName(const char* name)
{
    if (!item_ || !name)
        return ZTRC_INVALIDARG;
    // Renames go through the scene, so an item outside any scene cannot be renamed.
    if (!item_->scene())
        return ZTRC_FAILED;
    return item_->scene()->setItemName(*item_, name);
}

ZtResult CZtLoc_Item::Type(int* type) const
{
    if (!item_ || !type)
        return ZTRC_INVALIDARG;
    *type = item_->type();
    return ZT_OK;
}

ZtResult CZtLoc_Item::SetParent(const CZtLoc_Item& parent)
{
    zolt::ItemGraph* graph = parentGraph(item_.get());
    if (!graph)
        return ZTRC_FAILED;
    // An unset parent means unparent. The link in forward slot 0 is deleted, and if there is none
    // the call succeeds without doing anything.
    if (!parent.test()) {
        zolt::Item* old = graph->forward(*item_, 0);
        return old ? graph->deleteLink(*item_, *old) : ZT_OK;
    }
    // The link runs from the item's forward slot 0 to the parent, with -1 passed as the target
    // index.
    return graph->setLink(*item_, 0, *parent.raw(), -1);
}

ZtResult CZtLoc_Item::Delete()
{
    // Deleting also goes through the scene; a null item or one without a scene fails.
    if (!item_ || !item_->scene())
        return ZTRC_FAILED;
    return item_->scene()->removeItem(*item_);
}

ZtResult CZtLoc_Item::ChannelLookup(const char* name, unsigned* index) const
{
    if (!item_ || !name || !index)
        return ZTRC_INVALIDARG;
    // A negative index from the item means the name is unknown.
    int i = item_->channelIndex(name);
    if (i < 0)
        return ZTRC_NOTFOUND;
    *index = static_cast<unsigned>(i);
    return ZT_OK;
}

ZtResult CZtLoc_Item::ChannelCount(unsigned* count) const
{
    if (!item_ || !count)
        return ZTRC_INVALIDARG;
    *count = static_cast<unsigned>(item_->channelCount());
    return ZT_OK;
}

ZtResult CZtLoc_Item::SubCount(unsigned* count) const
{
    zolt::ItemGraph* graph = parentGraph(item_.get());
    // A missing graph and a null out-pointer both give a general failure here, not
    // invalid-argument.
    if (!graph || !count)
        return ZTRC_FAILED;
    *count = static_cast<unsigned>(graph->reverseCount(*item_));
    return ZT_OK;
}

ZtResult CZtLoc_Item::SubByIndex(unsigned index, CZtLoc_Item& sub) const
{
    zolt::ItemGraph* graph = parentGraph(item_.get());
    // Children are the items that link to this one in the parent graph, so they are found by
    // reverse index. A null from the graph becomes not-found.
    zolt::Item* child = graph ? graph->reverse(*item_, static_cast<int>(index)) : nullptr;
    if (!child)
        return ZTRC_NOTFOUND;
    sub.set(child);
    return ZT_OK;
}

int CZtUser_Item::Type() const
{
    return item_ ? item_->type() : -1;
}

bool CZtUser_Item::IsA(int type) const
{
    zolt::Host* host = hostOf(item_.get());
    // An item outside any scene falls back to the current host's type table.
    if (!host)
        host = zolt::Host::current();
    return item_ && host && host->itemTypes().isA(item_->type(), type);
}

int CZtUser_Item::ChannelIndex(const std::string& name) const
{
    return item_ ? item_->channelIndex(name) : -1;
}

std::string CZtUser_Item::GetIdentity() const
{
    return item_ ? item_->identity() : std::string();
}

std::string CZtUser_Item::GetUniqueName() const
{
    return item_ ? item_->uniqueName() : std::string();
}

std::string CZtUser_Item::Name() const
{
    return item_ ? item_->name() : std::string();
}

bool CZtUser_Item::GetContext(CZtUser_Scene& scene) const
{
    if (!item_ || !item_->scene())
        return false;
    return scene.set(item_->scene());
}

bool CZtUser_Item::GetParent(CZtUser_Item& parent) const
{
    zolt::ItemGraph* graph = parentGraph(item_.get());
    // Forward slot 0 is read as the parent, the same slot SetParent writes.
    zolt::Item* p = graph ? graph->forward(*item_, 0) : nullptr;
    if (!p)
        return false;
    return parent.set(p);
}

unsigned CZtUser_Item::SubCount() const
{
    unsigned n = 0;
    // Any failure, including a missing parent graph, reads as zero children.
    return ZtSucceeded(SubCount(&n)) ? n : 0;
}

bool CZtUser_Item::GetSubItem(unsigned index, CZtUser_Item& sub) const
{
    return ZtSucceeded(SubByIndex(index, sub));
}

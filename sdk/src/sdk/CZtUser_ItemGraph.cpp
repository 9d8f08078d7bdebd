/*
 * Binds to one named graph in a scene. It adds, replaces and removes links between items, and
 * counts or walks links forward and backward. Only the scene and the graph name are stored, and
 * the graph is looked up again on every call, so a graph the scene no longer has makes calls fail.
 * The CZtUser_ layer binds from a scene or an item's scene, and reports failure as a count of 0 or
 * false.
 */
#include "zolt/sdk/CZtUser_ItemGraph.h"

bool CZtLoc_ItemGraph::set(zolt::Scene* scene, const std::string& name)
{
    // A null scene or unknown name clears any earlier binding, so a failed set never leaves the
    // wrapper on an older graph.
    if (!scene || !scene->graph(name)) {
        clear();
        return false;
    }
    scene_ = zolt::Ref<zolt::Scene>(scene);
    name_ = name;
    return true;
}

void CZtLoc_ItemGraph::clear()
{
    scene_.reset();
    name_.clear();
}

bool CZtLoc_ItemGraph::test() const
{
    // test looks the graph up again, so it turns false once the scene no longer has that name.
    return graph() != nullptr;
}

zolt::ItemGraph* CZtLoc_ItemGraph::graph() const
{
    return scene_ ? scene_->graph(name_) : nullptr;
}

ZtResult CZtLoc_ItemGraph::AddLink(const CZtLoc_Item& from, const CZtLoc_Item& to)
{
    zolt::ItemGraph* g = graph();
    if (!g || !from.test() || !to.test())
        return ZTRC_INVALIDARG;
    return g->addLink(*from.raw(), *to.raw());
}

ZtResult CZtLoc_ItemGraph::SetLink(const CZtLoc_Item& from, int fromIndex, const CZtLoc_Item& to, int toIndex)
{
    zolt::ItemGraph* g = graph();
    if (!g || !from.test() || !to.test())
        return ZTRC_INVALIDARG;
    // fromIndex and toIndex are passed to the graph unchecked.
    return g->setLink(*from.raw(), fromIndex, *to.raw(), toIndex);
}

ZtResult CZtLoc_ItemGraph::DeleteLink(const CZtLoc_Item& from, const CZtLoc_Item& to)
{
    zolt::ItemGraph* g = graph();
    if (!g || !from.test() || !to.test())
        return ZTRC_INVALIDARG;
    return g->deleteLink(*from.raw(), *to.raw());
}

ZtResult CZtLoc_ItemGraph::FwdCount(const CZtLoc_Item& item, unsigned* count) const
{
    zolt::ItemGraph* g = graph();
    if (!g || !item.test() || !count)
        return ZTRC_INVALIDARG;
    *count = static_cast<unsigned>(g->forwardCount(*item.raw()));
    return ZT_OK;
}

ZtResult CZtLoc_ItemGraph::FwdByIndex(const CZtLoc_Item& item, unsigned index, CZtLoc_Item& out) const
{
    zolt::ItemGraph* g = graph();
    // An unbound graph, an unset item and a null result from the graph all end as not-found.
    zolt::Item* found = g && item.test() ? g->forward(*item.raw(), static_cast<int>(index)) : nullptr;
    if (!found)
        return ZTRC_NOTFOUND;
    out.set(found);
    return ZT_OK;
}

ZtResult CZtLoc_ItemGraph::RevCount(const CZtLoc_Item& item, unsigned* count) const
{
    zolt::ItemGraph* g = graph();
    if (!g || !item.test() || !count)
        return ZTRC_INVALIDARG;
    *count = static_cast<unsigned>(g->reverseCount(*item.raw()));
    return ZT_OK;
}

ZtResult CZtLoc_ItemGraph::RevByIndex(const CZtLoc_Item& item, unsigned index, CZtLoc_Item& out) const
{
    zolt::ItemGraph* g = graph();
    zolt::Item* found = g && item.test() ? g->reverse(*item.raw(), static_cast<int>(index)) : nullptr;
    if (!found)
        return ZTRC_NOTFOUND;
    out.set(found);
    return ZT_OK;
}

bool CZtUser_ItemGraph::from(const CZtUser_Scene& scene, const std::string& name)
{
    // A scene wrapper with no scene passes null, which set treats as failure.
    return set(scene.raw(), name);
}

bool CZtUser_ItemGraph::from(const CZtUser_Item& item, const std::string& name)
{
    // The graph is taken from the item's own scene.
    return item.test() && set(item.raw()->scene(), name);
}

unsigned CZtUser_ItemGraph::Forward(const CZtUser_Item& item) const
{
    unsigned n = 0;
    // Failures count as zero links.
    return ZtSucceeded(FwdCount(item, &n)) ? n : 0;
}

bool CZtUser_ItemGraph::Forward(const CZtUser_Item& item, unsigned index, CZtUser_Item& out) const
{
    return ZtSucceeded(FwdByIndex(item, index, out));
}

unsigned CZtUser_ItemGraph::Reverse(const CZtUser_Item& item) const
{
    unsigned n = 0;
    return ZtSucceeded(RevCount(item, &n)) ? n : 0;
}

bool CZtUser_ItemGraph::Reverse(const CZtUser_Item& item, unsigned index, CZtUser_Item& out) const
{
    return ZtSucceeded(RevByIndex(item, index, out));
}

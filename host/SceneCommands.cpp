// host.scene.new, host.item.new, host.select, host.select.add, host.time.set, host.link.

#include "HostCall.h"

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt::headless {

namespace {

// Selects the named items after the ones selected already.
ZtResult selectItems(HostCall& call, size_t first)
{
    std::vector<Item*> items;
    for (size_t i = first; i < call.args.count(); ++i) {
        Item* item = call.item(call.args.at(i));
        if (!item)
            return ZTRC_NOTFOUND;
        items.push_back(item);
    }
    Selection& selection = call.host.selection();
    for (Item* item : items)
        selection.select(Selection::ItemType, makeRef<SelectionPacket>(Ref<Item>(item), -1, ""));
    std::string text = "selection";
    for (const SelectionPacket* p = selection.scan(Selection::ItemType, nullptr); p;
         p = selection.scan(Selection::ItemType, p)) {
        if (p->item())
            text += " " + p->item()->identity();
    }
    call.printer.line(text);
    return ZT_OK;
}

} // namespace

// host.scene.new [bare]: a new current scene, with the render item, base material and
// base shader unless "bare".
ZtResult SceneNew(HostCall& call)
{
    const bool bare = call.args.count() == 1 && call.args.at(0) == "bare";
    if (call.args.count() > (bare ? 1u : 0u))
        return call.fail(ZTRC_INVALIDARG, "usage: host.scene.new [bare]");
    call.host.newScene(!bare);
    return ZT_OK;
}

// host.item.new TYPE [NAME]: a new item of a type in the current scene; prints its
// identity, which later lines use to name it.
ZtResult ItemNew(HostCall& call)
{
    if (call.args.count() < 1 || call.args.count() > 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.item.new TYPE [NAME]");
    Scene* scene = call.scene();
    if (!scene)
        return ZTRC_NOSCENE;
    const int type = call.host.itemTypes().lookup(call.args.at(0));
    if (type < 0)
        return call.fail(ZTRC_NOTFOUND, "no item type " + call.args.at(0));
    if (call.args.count() == 2 && !SceneFile::holdsText(call.args.at(1)))
        return call.fail(ZTRC_INVALIDARG, "a scene file cannot hold this name: it holds a zero byte");
    Ref<Item> item = scene->newItem(type);
    if (!item)
        return call.fail(ZTRC_FAILED, "the item could not be made");
    if (call.args.count() == 2) {
        ZtResult rc = scene->setItemName(*item, call.args.at(1));
        if (ZtFailed(rc))
            return call.fail(rc, "the item could not be named");
    }
    call.printer.line("item " + item->identity() + " " + call.args.at(0) + " name:" + zt::Quote(item->uniqueName()));
    return ZT_OK;
}

// host.select [ITEM...]: the item selection becomes these items, in order (none: empty).
ZtResult Select(HostCall& call)
{
    for (const std::string& name : call.args.positional()) {
        if (!call.item(name))
            return ZTRC_NOTFOUND;
    }
    call.host.selection().clear(Selection::ItemType);
    return selectItems(call, 0);
}

// host.select.add ITEM...: adds items to the item selection.
ZtResult SelectAdd(HostCall& call)
{
    if (call.args.count() == 0)
        return call.fail(ZTRC_INVALIDARG, "usage: host.select.add ITEM...");
    return selectItems(call, 0);
}

// host.time.set SECONDS: the current time of the selection.
ZtResult TimeSet(HostCall& call)
{
    double time = 0.0;
    if (call.args.count() != 1 || !Arguments::toDouble(call.args.at(0), time))
        return call.fail(ZTRC_INVALIDARG, "usage: host.time.set SECONDS");
    // Edits at the current time set keys there.
    if (!ToTime(call.args.at(0), time))
        return call.fail(ZTRC_INVALIDARG, "the time needs a finite number of seconds, not " + call.args.at(0));
    call.host.selection().setTime(time);
    return ZT_OK;
}

// host.link GRAPH FROM TO: a link from one item to another in an item graph
// ("parent", "source", "reference", "itemGroups"), after FROM's other links.
ZtResult Link(HostCall& call)
{
    if (call.args.count() != 3)
        return call.fail(ZTRC_INVALIDARG, "usage: host.link GRAPH FROM TO");
    Scene* scene = call.scene();
    if (!scene)
        return ZTRC_NOSCENE;
    ItemGraph* graph = scene->graph(call.args.at(0));
    if (!graph)
        return call.fail(ZTRC_NOTFOUND, "no item graph " + call.args.at(0));
    Item* from = call.item(call.args.at(1));
    Item* to = from ? call.item(call.args.at(2)) : nullptr;
    if (!from || !to)
        return ZTRC_NOTFOUND;
    ZtResult rc = graph->addLink(*from, *to);
    if (ZtFailed(rc))
        return call.fail(rc, "the graph refused the link");
    return ZT_OK;
}

} // namespace zolt::headless

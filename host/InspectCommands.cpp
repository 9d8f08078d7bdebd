// host.tree, host.expect.children and host.expect.file.

#include "HostCall.h"

#include <sys/stat.h>

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"

namespace zolt::headless {

namespace {

const char* const linkGraphs[] = {"source", "reference", "itemGroups"};

// One item: identity, type, quoted name and its forward links in the graphs other than
// "parent"; then its children, one level deeper.
void printItem(HostCall& call, Scene& scene, Item& item, int depth)
{
    const ItemType* type = call.host.itemTypes().type(item.type());
    std::string text(static_cast<size_t>(2 * depth), ' ');
    text += item.identity() + " " + (type ? type->name() : "?") + " " + zt::Quote(item.uniqueName());
    for (const char* name : linkGraphs) {
        ItemGraph* graph = scene.graph(name);
        const int count = graph ? graph->forwardCount(item) : 0;
        for (int i = 0; i < count; ++i) {
            if (Item* to = graph->forward(item, i))
                text += std::string(" ") + name + "->" + to->identity();
        }
    }
    call.printer.line(text);
    if (ItemGraph* parents = scene.graph("parent")) {
        for (int i = 0; i < parents->reverseCount(item); ++i) {
            if (Item* child = parents->reverse(item, i))
                printItem(call, scene, *child, depth + 1);
        }
    }
}

} // namespace

// host.tree: prints "tree", then every item of the current scene under its parent, in
// the scene's order.
ZtResult Tree(HostCall& call)
{
    if (call.args.count() != 0)
        return call.fail(ZTRC_INVALIDARG, "usage: host.tree");
    Scene* scene = call.scene();
    if (!scene)
        return ZTRC_NOSCENE;
    call.printer.line("tree");
    ItemGraph* parents = scene->graph("parent");
    for (int i = 0; i < scene->itemCount(); ++i) {
        Item* item = scene->item(i);
        if (item && (!parents || parents->forwardCount(*item) == 0))
            printItem(call, *scene, *item, 1);
    }
    return ZT_OK;
}

// host.expect.children ITEM [CHILD...]: fails unless ITEM's children in the "parent"
// graph are exactly the items named (identity or unique name), in that order.
ZtResult ExpectChildren(HostCall& call)
{
    if (call.args.count() < 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.expect.children ITEM [CHILD...]");
    Item* parent = call.item(call.args.at(0));
    if (!parent)
        return ZTRC_NOTFOUND;
    Scene* scene = call.scene();
    ItemGraph* parents = scene->graph("parent");
    std::string actual;
    bool same = true;
    const int count = parents ? parents->reverseCount(*parent) : 0;
    for (int i = 0; i < count; ++i) {
        Item* child = parents->reverse(*parent, i);
        const std::string identity = child ? child->identity() : "?";
        actual += " " + identity;
        const size_t wanted = static_cast<size_t>(i) + 1;
        if (wanted >= call.args.count()
            || (identity != call.args.at(wanted) && (!child || child->uniqueName() != call.args.at(wanted))))
            same = false;
    }
    if (!same || static_cast<size_t>(count) + 1 != call.args.count())
        return call.fail(ZTRC_FAILED, call.args.at(0) + " has the children" + (actual.empty() ? " (none)" : actual));
    call.printer.line("children " + call.args.at(0) + actual);
    return ZT_OK;
}

// host.expect.file PATH: fails unless PATH (which may start with a path alias) is a regular
// file; a path with a zero byte is refused.
ZtResult ExpectFile(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.expect.file PATH");
    if (!call.usablePath(call.args.at(0)))
        return ZTRC_INVALIDARG;
    struct stat st {};
    if (::stat(call.localPath(call.args.at(0)).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return call.fail(ZTRC_FAILED, "no file " + call.args.at(0));
    call.printer.line("file " + zt::Quote(call.args.at(0)) + " " + std::to_string(st.st_size) + " bytes");
    return ZT_OK;
}

} // namespace zolt::headless

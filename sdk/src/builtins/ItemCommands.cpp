// item.parent.

#include "BuiltinCommands.h"

#include "zolt/core/Host.h"

namespace zolt::Details {

namespace {

// item.parent item:ID parent:ID position:N places an item under a parent, at position
// N among the parent's children (-1 or past the end: last).
ZtResult itemParent(FunctionCommand& cmd)
{
    Item* item = cmd.itemArgument(0);
    Item* parent = cmd.itemArgument(1);
    if (!item || !parent || !item->scene() || item->scene() != parent->scene())
        return ZTRC_INVALIDARG;
    ItemGraph* graph = item->scene()->graph("parent");
    if (!graph)
        return ZTRC_FAILED;
    return graph->setLink(*item, 0, *parent, cmd.intArgument(2, -1));
}

} // namespace

void registerItemCommands(Host& host)
{
    addFunctionCommand(host, "item.parent", {{"item", "&item"}, {"parent", "&item"}, {"position", "integer"}},
        itemParent);
}

} // namespace zolt::Details

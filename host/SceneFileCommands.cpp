// host.scene.save, host.scene.load, host.item.duplicate, host.item.delete.

#include "HostCall.h"

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt::headless {

// host.scene.save FILE: writes the current scene to a scene file (an existing file is
// replaced only once the new one is written whole); FILE may start with a path alias. A
// path with a zero byte is refused.
ZtResult SceneSave(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.scene.save FILE");
    if (!call.usablePath(call.args.at(0)))
        return ZTRC_INVALIDARG;
    Scene* scene = call.scene();
    if (!scene)
        return ZTRC_NOSCENE;
    std::string reason;
    if (!SceneFile::save(*scene, call.localPath(call.args.at(0)), reason))
        return call.fail(ZTRC_FAILED, reason);
    call.printer.line("saved " + zt::Quote(call.args.at(0)));
    return ZT_OK;
}

// host.scene.load FILE: loads a scene file (FILE may start with a path alias) as a new
// current scene; a file that is refused, or a path with a zero byte, leaves the current
// scene as it was. What the scene lacks (a still clip's image file that is gone) is
// printed as a warning.
ZtResult SceneLoad(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.scene.load FILE");
    if (!call.usablePath(call.args.at(0)))
        return ZTRC_INVALIDARG;
    std::string reason;
    std::vector<std::string> problems;
    Ref<Scene> scene = SceneFile::load(call.host, call.localPath(call.args.at(0)), reason, &problems);
    if (!scene)
        return call.fail(ZTRC_FAILED, reason);
    for (const std::string& problem : problems)
        call.printer.line("warning: " + call.args.at(0) + ": " + problem);
    call.printer.line("loaded " + zt::Quote(call.args.at(0)) + " " + std::to_string(scene->itemCount()) + " items");
    return ZT_OK;
}

// host.item.duplicate ITEM: duplicates an item as a user does; prints the copy's
// identity like host.item.new.
ZtResult ItemDuplicate(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.item.duplicate ITEM");
    Item* source = call.item(call.args.at(0));
    if (!source)
        return ZTRC_NOTFOUND;
    Ref<Item> copy = source->scene()->duplicateItem(*source);
    if (!copy)
        return call.fail(ZTRC_FAILED, "the item could not be duplicated");
    const ItemType* type = call.host.itemTypes().type(copy->type());
    call.printer.line("item " + copy->identity() + " " + (type ? type->name() : "?") + " name:"
        + zt::Quote(copy->uniqueName()));
    return ZT_OK;
}

// host.item.delete ITEM: removes an item as a user does (listeners hear of it first).
ZtResult ItemDelete(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.item.delete ITEM");
    Item* item = call.item(call.args.at(0));
    if (!item)
        return ZTRC_NOTFOUND;
    const std::string identity = item->identity();
    ZtResult rc = item->scene()->removeItem(*item);
    if (ZtFailed(rc))
        return call.fail(rc, "the item could not be removed");
    call.printer.line("deleted " + identity);
    return ZT_OK;
}

} // namespace zolt::headless

/*
 * Pairs each known interface name with its GUID in one table, which both lookups search. UnkQuery
 * finds an interface on an object. An item defers to its instance, and a server object answers by
 * GUID. Any other object can offer only the four image interfaces it derives from.
 */
#include "zolt/server/IZtInterface.h"

#include <strings.h>

#include "zolt/core/Item.h"
#include "zolt/sdk/IZtImageFilter.h"
#include "zolt/sdk/IZtImageFilterMetrics.h"
#include "zolt/sdk/IZtStackFilter.h"
#include "zolt/sdk/IZtTexture.h"
#include "zolt/server/Attributes.h"
#include "zolt/server/AttributesUI.h"
#include "zolt/server/Command.h"
#include "zolt/server/ItemModifier.h"
#include "zolt/server/Package.h"
#include "zolt/server/PackageInstance.h"
#include "zolt/server/SceneItemListener.h"
#include "zolt/server/ServerObject.h"
#include "zolt/server/StaticDesc.h"
#include "zolt/server/TagDescription.h"
#include "zolt/server/UIValueHints.h"
#include "zolt/server/VideoClipItem.h"

namespace zt {

namespace {

struct KnownInterface {
    const char* name;
    const char* guid;
};

// The first matching entry wins in both lookups.
const KnownInterface kInterfaces[] = {
    {IZtPackage::NAME, IZtPackage::GUID},
    {IZtPackageInstance::NAME, IZtPackageInstance::GUID},
    {IZtSceneItemListener::NAME, IZtSceneItemListener::GUID},
    {IZtStaticDesc::NAME, IZtStaticDesc::GUID},
    {IZtUIValueHints::NAME, IZtUIValueHints::GUID},
    {IZtCommand::NAME, IZtCommand::GUID},
    {IZtAttributes::NAME, IZtAttributes::GUID},
    {IZtAttributesUI::NAME, IZtAttributesUI::GUID},
    {IZtTexture::NAME, IZtTexture::GUID},
    {IZtImageFilter::NAME, IZtImageFilter::GUID},
    {IZtStackFilter::NAME, IZtStackFilter::GUID},
    {IZtImageFilterMetrics::NAME, IZtImageFilterMetrics::GUID},
    {IZtVideoClipItem::NAME, IZtVideoClipItem::GUID},
    {IZtEvalModifier::NAME, IZtEvalModifier::GUID},
    {IZtTagDescription::NAME, IZtTagDescription::GUID},
};

} // namespace

std::string LookupGUID(const std::string& nameOrGuid)
{
    for (const KnownInterface& k : kInterfaces) {
        // Names must match exactly while GUIDs ignore case: a name in the wrong case finds
        // nothing, but a GUID in any case matches.
        if (nameOrGuid == k.name || strcasecmp(nameOrGuid.c_str(), k.guid) == 0)
            return k.guid;
    }
    // Empty for anything not in the table.
    return {};
}

std::string InterfaceName(const std::string& guid)
{
    for (const KnownInterface& k : kInterfaces) {
        if (strcasecmp(guid.c_str(), k.guid) == 0)
            return k.name;
    }
    return {};
}

IZtInterface* UnkQuery(zolt::RefObject* object, const std::string& guid)
{
    if (auto* item = dynamic_cast<zolt::Item*>(object))
        object = item->instance().get(); // what an item offers comes from its instance
    // An item without an instance, like a null object, has no interfaces.
    if (!object)
        return nullptr;
    // A server object answers the GUID itself, with no check against this table.
    if (auto* server = dynamic_cast<ServerObject*>(object))
        return server->Query(guid);
    // A host object that implements an interface itself.
    const std::string name = InterfaceName(guid);
    if (name == IZtTexture::NAME)
        return dynamic_cast<IZtTexture*>(object);
    if (name == IZtImageFilter::NAME)
        return dynamic_cast<IZtImageFilter*>(object);
    if (name == IZtStackFilter::NAME)
        return dynamic_cast<IZtStackFilter*>(object);
    if (name == IZtImageFilterMetrics::NAME)
        return dynamic_cast<IZtImageFilterMetrics*>(object);
    return nullptr;
}

} // namespace zt

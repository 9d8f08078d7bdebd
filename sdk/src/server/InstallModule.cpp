/*
 * Installs each server of a module into the host according to the interfaces its factory reports.
 * Command servers become named commands, and each command object is made by ServerCommand::Make.
 * Value servers become value types. Package, scene listener and eval modifier servers share one
 * ServerSlot per factory, so a factory offering several of these is driven through that single
 * slot by its ModifierBridge, PackageBridge and ListenerBridge.
 */
#include "zolt/server/Module.h"

#include "ListenerBridge.h"
#include "ModifierBridge.h"
#include "PackageBridge.h"
#include "ServerSlot.h"
#include "ValueBridge.h"
#include "zolt/core/Host.h"
#include "zolt/server/Command.h"
#include "zolt/server/ItemModifier.h"
#include "zolt/server/Package.h"
#include "zolt/server/SceneItemListener.h"
#include "zolt/server/ServerCommand.h"
#include "zolt/server/Value.h"

namespace zt {

namespace {

// The item type a package server serves: the type of its name, defined from the
// server's "super" tag when the host has none.
zolt::ItemType* packageType(zolt::ItemTypeRegistry& types, const std::string& name, const ServerFactory& factory)
{
    // lookup gives a negative code when the host has no type of that name. define can also give a
    // negative code, and then the result is nullptr.
    int code = types.lookup(name);
    if (code < 0) {
        std::string super;
        factory.StaticTag("super", super);
        code = types.define(name, super);
    }
    return code >= 0 ? types.type(code) : nullptr;
}

} // namespace

ZtResult InstallModule(zolt::Host& host, Module& module)
{
    // rc keeps the last failure seen, but a failing server does not stop the remaining servers
    // from being installed.
    ZtResult rc = ZT_OK;
    for (const std::string& name : module.serverNames()) {
        zolt::Ref<ServerFactory> factory(module.server(name));
        if (factory->TestInterface(IZtCommand::GUID) == ZT_OK) {
            // The lambda captures the factory Ref by value, so the factory stays referenced for as
            // long as the host keeps the maker.
            ZtResult added = host.commands().add(name, [factory]() { return ServerCommand::Make(*factory); });
            if (ZtFailed(added))
                rc = added;
        }
        if (factory->TestInterface(IZtValue::GUID) == ZT_OK)
            host.valueTypes().define(name, zolt::makeRef<Details::ValueBridge>(factory));
        bool package = factory->TestInterface(IZtPackage::GUID) == ZT_OK;
        bool listener = factory->TestInterface(IZtSceneItemListener::GUID) == ZT_OK;
        bool modifier = factory->TestInterface(IZtEvalModifier::GUID) == ZT_OK;
        // A server with none of the slot-based interfaces needs no slot.
        if (!package && !listener && !modifier)
            continue;
        zolt::Ref<Details::ServerSlot> slot = zolt::makeRef<Details::ServerSlot>(factory);
        if (modifier)
            host.evaluator().addModifier(zolt::makeRef<Details::ModifierBridge>(name, slot));
        if (package) {
            // When the item type can be neither found nor defined, the module reports ZTRC_FAILED.
            if (zolt::ItemType* type = packageType(host.itemTypes(), name, *factory))
                type->setPackage(zolt::makeRef<Details::PackageBridge>(slot));
            else
                rc = ZTRC_FAILED;
        }
        if (listener)
            host.addSceneListener(zolt::makeRef<Details::ListenerBridge>(slot));
    }
    return rc;
}

} // namespace zt

// A small module for the SDK's tests and the headless host's scripts: three commands
// ("test.echo", "test.fail", "test.create"), the item package "TestThing" with its
// instance "test.ThingInstance" (server and spawner), the spawner-only
// "test.Widget", the value server "test.ProbeValue" and the clip package "ValueClip";
// three unload hooks and three interrupt hooks record that they ran (the middle ones
// then throw).

#include "CreateCommand.h"
#include "EchoCommand.h"
#include "FailCommand.h"
#include "ModuleEvents.h"
#include "ValueClip.h"
#include "ProbeValue.h"
#include "ThingInstance.h"
#include "ThingPackage.h"

namespace testmodule {

// A spawner-only server with no interface of interest.
class Widget : public CZtImpl_UIValueHints {
};

void unloadFirst()
{
    Record("unload first");
}

void unloadThrows()
{
    Record("unload throws");
    throw 0x80000001u;
}

void unloadLast()
{
    Record("unload last");
}

void interruptFirst()
{
    Record("interrupt first");
}

void interruptThrows()
{
    Record("interrupt throws");
    throw 0x80000001u;
}

void interruptLast()
{
    Record("interrupt last");
}

} // namespace testmodule

void initialize()
{
    using namespace testmodule;
    Record("initialize begin");
    EchoCommand::init_Type();
    FailCommand::init_Type();
    CreateCommand::init_Type();
    ThingPackage::init_Type();
    ThingInstance::init_Type();
    ProbeValue::init_Type();
    ValueClip::init_Type();
    auto* widget = new CZtPolymorph<Widget>;
    widget->AddInterface(new CZtIfc_UIValueHints<Widget>);
    zt::AddSpawner("test.Widget", widget);
    zt::AddUnloadHook(unloadFirst);
    zt::AddUnloadHook(unloadThrows);
    zt::AddUnloadHook(unloadLast);
    zt::AddInterruptHook(interruptFirst);
    zt::AddInterruptHook(interruptThrows);
    zt::AddInterruptHook(interruptLast);
    Record("initialize end");
}

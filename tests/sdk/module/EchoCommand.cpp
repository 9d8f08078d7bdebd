#include "EchoCommand.h"

#include "CountPopup.h"
#include "ThingChoiceMenu.h"

namespace testmodule {

EchoCommand::EchoCommand()
{
    // The order of these calls fixes the argument indices: 0 Target, 1 Label, 2 Count, 3 Flag.
    // Every dyna_ call and basic_SetFlags below uses these numbers.
    dyna_Add("Target", "&item");
    dyna_Add("Label", "string");
    dyna_Add("Count", "integer");
    dyna_Add("Flag", "boolean");
    basic_SetFlags(2, ZT_ARGFLAG_QUERY);
}

void EchoCommand::init_Type()
{
    auto* srv = new CZtPolymorph<EchoCommand>;
    srv->AddInterface(new CZtIfc_Command<EchoCommand>);
    srv->AddInterface(new CZtIfc_Attributes<EchoCommand>);
    srv->AddInterface(new CZtIfc_AttributesUI<EchoCommand>);
    zt::AddServer("test.echo", srv);
}

// Argument 0 is resolved again on each call, so a value the host changed since the last call is
// used.
bool EchoCommand::parseArgs()
{
    CZtUser_ValueReference ref;
    if (!dyna_Object(0, ref))
        return false;
    return ref.Get(mItem);
}

void EchoCommand::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    std::string label;
    dyna_String(1, label, "");
    int count = dyna_Int(2, -1);
    bool flag = dyna_Bool(3, false);
    // The channel is written only when Count was given. "test.echo TestThing001" leaves testCount
    // alone, while the message still reports the default -1.
    if (dyna_IsSet(2)) {
        CZtUser_ChannelWrite write;
        if (write.from(mItem))
            write.Set(mItem, "testCount", count);
    }
    CZtUser_Message& msg = basic_Message();
    msg.SetCode(ZT_OK);
    msg.SetMsg("test.module", 100);
    msg.SetArg(1, mItem.GetIdentity());
    msg.SetArg(2, label);
    msg.SetArg(3, count);
    msg.SetArg(4, flag ? 1 : 0);
}

ZtResult EchoCommand::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parseArgs())
        return ZTRC_FAILED;
    CZtUser_ChannelRead read;
    // An item whose channels cannot be read answers 0 rather than failing.
    int count = read.from(mItem) ? read.IValue(mItem, "testCount") : 0;
    CZtUser_ValueArray values(vaQuery);
    values.AddInt(count);
    return ZT_OK;
}

bool EchoCommand::basic_Notifier(int index, std::string& name, std::string& args)
{
    switch (index) {
    case 0:
        name = "select.event";
        args = "item +vdt";
        return true;
    case 1:
        name = "channel.event";
        args = "+v testCount";
        return true;
    default:
        return false;
    }
}

bool EchoCommand::basic_ButtonName(std::string& name)
{
    return dyna_String(1, name, "");
}

// Argument 0 gets the item choice menu and argument 2 the Count list popup. Any other index has no
// popup.
CZtImpl_UIValueHints* EchoCommand::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ThingChoiceMenu();
    if (index == 2)
        return new CountPopup();
    return nullptr;
}

} // namespace testmodule

/*
 * Registers the command "test.fail" and makes each shown entry point but the enable check throw
 * through fail(). fail() reads Mode, argument 1. If Mode is "other" it throws a
 * std::runtime_error. Otherwise it throws Code, argument 0, as an unsigned result code, and that
 * code is ZTRC_FAILED when Code is unset. basic_Enable reads the same Mode and reports the command
 * disabled, with a code and message entry, only when Mode is "disabled".
 */
#include "FailCommand.h"

#include <stdexcept>

namespace testmodule {

FailCommand::FailCommand()
{
    dyna_Add("Code", "integer");
    dyna_Add("Mode", "string");
    basic_SetFlags(1, ZT_ARGFLAG_QUERY);
}

void FailCommand::init_Type()
{
    auto* srv = new CZtPolymorph<FailCommand>;
    srv->AddInterface(new CZtIfc_Command<FailCommand>);
    srv->AddInterface(new CZtIfc_Attributes<FailCommand>);
    srv->AddInterface(new CZtIfc_AttributesUI<FailCommand>);
    zt::AddServer("test.fail", srv);
}

void FailCommand::fail() const
{
    std::string mode;
    dyna_String(1, mode, "");
    if (mode == "other")
        throw std::runtime_error("not a result code");
    // Code defaults to ZTRC_FAILED, so an unset Code still throws a failure code, cast to unsigned
    // and never thrown as int.
    throw static_cast<unsigned>(dyna_Int(0, static_cast<int>(ZTRC_FAILED)));
}

void FailCommand::cmd_Execute(unsigned flags)
{
    (void)flags;
    fail();
}

ZtResult FailCommand::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    fail();
    // fail() always throws, so control never reaches this return.
    return ZT_OK;
}

bool FailCommand::basic_Enable(CZtUser_Message& msg)
{
    std::string mode;
    dyna_String(1, mode, "");
    if (mode != "disabled")
        return true;
    msg.SetCode(ZTRC_FAILED);
    msg.SetMsg("test.module", 7);
    return false;
}

bool FailCommand::basic_ButtonName(std::string& name)
{
    (void)name;
    fail();
    return true;
}

CZtImpl_UIValueHints* FailCommand::atrui_UIValue(unsigned index)
{
    (void)index;
    fail();
    return nullptr;
}

} // namespace testmodule

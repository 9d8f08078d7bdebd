#pragma once
// "parvex.paramsAsFormControls": the bridge through which the host shows the properties
// form of the selected material item. The value hints of its one argument are the first
// selected material item, whose instance serves the form command list; its notifiers
// make the host ask again on every item selection change and every "Vdl.Refresh" write.
// Running it does nothing, and its query succeeds without a value.

#include <string>

#include "zolt/sdk.h"

class ParvexParamsAsFormControls : public CZtBasicCommand {
public:
    ParvexParamsAsFormControls();

    static void init_Type();

    ZtResult cmd_Enable(zolt::Message* msg) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_Notifier(int index, std::string& name, std::string& args) override;
    ZtResult atrui_UIValueHints(unsigned index, zolt::RefObject** ppvObj) override;
};

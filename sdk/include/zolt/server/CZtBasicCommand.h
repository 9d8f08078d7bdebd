#pragma once
// The base of the plug-in's commands: the Command interface over dynamic arguments and
// attribute UI. A command declares its arguments in its constructor (dyna_Add, then
// basic_SetFlags for the query argument), reports through basic_Message(), and
// overrides the basic_ answers it needs. Register it with the adapters
// CZtIfc_Command, CZtIfc_Attributes and CZtIfc_AttributesUI.

#include <string>

#include "zolt/core/Message.h"
#include "zolt/sdk/CZtUser_Message.h"
#include "zolt/server/AttributesUI.h"
#include "zolt/server/CZtDynamicAttributes.h"
#include "zolt/server/Command.h"

// Command flags of basic_CmdFlags.
constexpr unsigned ZT_CMDFLAG_MODEL = 0x1000000u;  // changes the scene
constexpr unsigned ZT_CMDFLAG_UNDO = 0x2000000u;   // can be undone
constexpr unsigned ZT_CMDFLAG_UI = 0x4000000u;     // touches the interface

class CZtBasicCommand : public CZtImpl_Command, public CZtDynamicAttributes, public CZtImpl_AttributesUI {
public:
    CZtBasicCommand();
    ~CZtBasicCommand() override;

    // Sets the flags of argument index (ZT_ARGFLAG_QUERY marks the query argument).
    void basic_SetFlags(unsigned index, unsigned flags) { dyna_SetFlags(index, flags); }
    // The command's message: code, table entry and arguments. A copy shares it.
    CZtUser_Message& basic_Message() { return message_; }

    // What the command answers the host; override as needed.
    virtual unsigned basic_CmdFlags() = 0;
    // Notifier index: false past the last (the default has none).
    virtual bool basic_Notifier(int index, std::string& name, std::string& args);
    // Whether the command can run now (default: always).
    virtual bool basic_Enable(CZtUser_Message& msg);
    // The button text; false for none (the default).
    virtual bool basic_ButtonName(std::string& name);

    // The Command interface in terms of the basic_ answers.
    ZtResult cmd_Flags(unsigned* flags) override;
    ZtResult cmd_Enable(zolt::Message* msg) override;
    ZtResult cmd_ButtonName(const char** name) override;
    ZtResult cmd_Notifier(unsigned index, std::string& name, std::string& args) override;
    ZtResult cmd_Message(zolt::Message** msg) override;

private:
    CZtUser_Message message_;
    std::string buttonName_;
};

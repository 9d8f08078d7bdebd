#pragma once
// The Command interface: the host asks a command object its flags, whether it is
// enabled, its button name and notifiers, runs it, queries one of its arguments, and
// reads its message. CZtBasicCommand implements it for the plug-in's commands.

#include <memory>
#include <string>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class Message;
class ValueArray;
} // namespace zolt

class IZtCommand : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "22C82F60-4241-4DC0-9919-420DA2C2800E";
    static constexpr const char* NAME = "Command";

    virtual ZtResult Flags(unsigned* flags) = 0;
    // ZT_OK when enabled; a failure code (with the reason on msg, when given) when not.
    virtual ZtResult Enable(zolt::Message* msg) = 0;
    // ZTRC_NOTIMPL when the command has no button name.
    virtual ZtResult ButtonName(std::string& name) = 0;
    // Notifier index: ZT_OK with its name and arguments; ZT_FALSE past the last.
    virtual ZtResult Notifier(unsigned index, std::string& name, std::string& args) = 0;
    // Runs the command; the outcome is on its message (a thrown code becomes the
    // message's code).
    virtual void Execute(unsigned flags) = 0;
    virtual ZtResult Query(unsigned index, zolt::ValueArray* values) = 0;
    // The command's message, with one reference for the caller.
    virtual ZtResult Message(zolt::Message** msg) = 0;
};

// Implementation base of the Command interface; ZTRC_NOTIMPL for everything unless
// overridden (enabled by default; executing does nothing).
class CZtImpl_Command {
public:
    virtual ~CZtImpl_Command() = default;

    virtual ZtResult cmd_Flags(unsigned* flags);
    virtual ZtResult cmd_Enable(zolt::Message* msg);
    virtual ZtResult cmd_ButtonName(const char** name);
    virtual ZtResult cmd_Notifier(unsigned index, std::string& name, std::string& args);
    virtual void cmd_Execute(unsigned flags) { (void)flags; }
    virtual ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery);
    virtual ZtResult cmd_Message(zolt::Message** msg);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindCommand(CZtImpl_Command* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_Command : public zt::InterfaceAdapter {
public:
    CZtIfc_Command() : InterfaceAdapter(IZtCommand::GUID, IZtCommand::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindCommand(static_cast<T*>(object));
    }
};

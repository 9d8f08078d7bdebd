#pragma once
// A host command backed by a plug-in's Command server: made fresh for every run or
// query by the command registry (zt::InstallModule registers it), with the server's
// arguments declared. Before every call into the server the argument values the
// host filled are handed to it; after a run its message becomes the command's.
// The host reaches the rest (button name, notifiers, popups, enable) through here:
// zolt::refCast<zt::ServerCommand>(command).

#include <string>
#include <utility>
#include <vector>

#include "zolt/core/Command.h"
#include "zolt/server/ServerObject.h"
#include "zolt/server/UIValueView.h"

namespace zt {

class ServerFactory;

class ServerCommand : public zolt::Command {
public:
    // A new command object of the factory; empty when the server object cannot be made
    // or offers no Command interface.
    static zolt::Ref<zolt::Command> Make(ServerFactory& factory);

    void execute(unsigned flags) override;
    ZtResult query(unsigned index, zolt::ValueArray& values) override;
    unsigned commandFlags() const override;

    // Whether the command is enabled now; the command may write its reason on why.
    bool enabled(zolt::Message& why) override;
    // The button name; false when there is none.
    bool buttonName(std::string& name);
    // The notifiers: name and arguments, in order.
    std::vector<std::pair<std::string, std::string>> notifiers();
    // The UI value hints object of argument index; ZTRC_NOTIMPL when it has none.
    ZtResult uiValueHints(unsigned index, zolt::Ref<zolt::RefObject>& out);
    // The same, ready to read (empty when there is none).
    UIValueView popup(unsigned index);

    // The server object behind the command.
    ServerObject& server() const { return *server_; }

private:
    explicit ServerCommand(zolt::Ref<ServerObject> server);
    // Hands the argument values the host filled to the server.
    void pushArguments();

    zolt::Ref<ServerObject> server_;
};

} // namespace zt

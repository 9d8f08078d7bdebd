/*
 * Adapts a plug-in command server to the host's command interface. Make creates a server object
 * and refuses one without IZtCommand, and the later Query<IZtCommand>() calls rely on that check.
 * The constructor declares the server's attributes as command arguments in attribute order.
 * pushArguments copies the host's argument values into those attributes before each call to the
 * server. execute copies the server's resulting message into the command's own message, and
 * uiValueHints and popup fetch UI hints through IZtAttributesUI.
 */
#include "zolt/server/ServerCommand.h"

#include "zolt/core/Message.h"
#include "zolt/server/Attributes.h"
#include "zolt/server/AttributesUI.h"
#include "zolt/server/Command.h"
#include "zolt/server/ServerFactory.h"

namespace zt {

namespace {

// Takes over the one reference a host call handed out with an object.
template <class T>
zolt::Ref<T> adopt(T* raw)
{
    // The Ref holds its own reference, so the reference handed over is released. A null raw gives
    // an empty Ref.
    zolt::Ref<T> ref(raw);
    if (raw)
        raw->release();
    return ref;
}

} // namespace

zolt::Ref<zolt::Command> ServerCommand::Make(ServerFactory& factory)
{
    zolt::Ref<ServerObject> server = factory.NewObject();
    // A factory that makes no object, or an object without IZtCommand, yields an empty Ref.
    if (!server || !server->Query<IZtCommand>())
        return {};
    zolt::Ref<ServerCommand> cmd(new ServerCommand(server));
    return cmd;
}

ServerCommand::ServerCommand(zolt::Ref<ServerObject> server) : server_(std::move(server))
{
    IZtAttributes* atr = server_->Query<IZtAttributes>();
    unsigned count = 0;
    // Without readable attributes the command has no arguments.
    if (!atr || ZtFailed(atr->Count(&count)))
        return;
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* type = nullptr;
        unsigned flags = 0;
        // Stops at the first attribute whose name or type cannot be read, so argument i still
        // matches attribute i for every argument declared.
        if (ZtFailed(atr->Name(i, &name)) || ZtFailed(atr->Type(i, &type)))
            break;
        int index = addArgument(name ? name : "", type ? type : "");
        // Flags are optional: when reading them fails, the argument keeps whatever flags
        // addArgument gave it.
        if (ZtSucceeded(atr->Flags(i, &flags)))
            setArgumentFlags(index, flags);
    }
}

void ServerCommand::pushArguments()
{
    IZtAttributes* atr = server_->Query<IZtAttributes>();
    if (!atr)
        return;
    // Argument i is written to attribute i, following the order the constructor declared them in.
    // An unset argument is cleared on the server.
    for (int i = 0; i < argumentCount(); ++i) {
        const zolt::CommandArgument* a = argument(i);
        if (a->set)
            atr->SetValue(static_cast<unsigned>(i), a->value);
        else
            atr->Unset(static_cast<unsigned>(i));
    }
}

void ServerCommand::execute(unsigned flags)
{
    // The current argument values are pushed before the server runs.
    pushArguments();
    IZtCommand* cmd = server_->Query<IZtCommand>();
    // The outcome reaches the host only through the message copied below.
    cmd->Execute(flags);
    // The server's message becomes the command's.
    zolt::Message* raw = nullptr;
    // If the server gives no message, the command's message is left as it was.
    if (ZtFailed(cmd->Message(&raw)) || !raw)
        return;
    zolt::Ref<zolt::Message> msg = adopt(raw);
    zolt::Message& out = message();
    // Reset first, so nothing from an earlier run survives. For example, an old message id is
    // cleared when the new message has none.
    out.reset();
    out.setCode(msg->code());
    if (msg->hasMessage())
        out.setMessage(msg->table(), msg->id());
    for (const auto& [n, v] : msg->arguments())
        out.setArgument(n, v);
}

ZtResult ServerCommand::query(unsigned index, zolt::ValueArray& values)
{
    pushArguments();
    return server_->Query<IZtCommand>()->Query(index, &values);
}

unsigned ServerCommand::commandFlags() const
{
    unsigned flags = 0;
    // A failing Flags call reads as no flags.
    if (ZtFailed(server_->Query<IZtCommand>()->Flags(&flags)))
        return 0;
    return flags;
}

bool ServerCommand::enabled(zolt::Message& why)
{
    pushArguments();
    // why is passed straight to the server, which may fill it in.
    return ZtSucceeded(server_->Query<IZtCommand>()->Enable(&why));
}

bool ServerCommand::buttonName(std::string& name)
{
    pushArguments();
    std::string text;
    if (ZtFailed(server_->Query<IZtCommand>()->ButtonName(text)))
        return false;
    // name is written only on success.
    name = text;
    return true;
}

std::vector<std::pair<std::string, std::string>> ServerCommand::notifiers()
{
    pushArguments();
    std::vector<std::pair<std::string, std::string>> out;
    IZtCommand* cmd = server_->Query<IZtCommand>();
    // Bounded: a command that never ends its list cannot hang the host.
    for (unsigned i = 0; i < 256; ++i) {
        std::string name;
        std::string args;
        // Any result other than ZT_OK ends the list, including other success codes.
        if (cmd->Notifier(i, name, args) != ZT_OK)
            break;
        out.emplace_back(name, args);
    }
    return out;
}

ZtResult ServerCommand::uiValueHints(unsigned index, zolt::Ref<zolt::RefObject>& out)
{
    // out is cleared first, so every failure path returns an empty object.
    out.reset();
    IZtAttributesUI* ui = server_->Query<IZtAttributesUI>();
    if (!ui)
        return ZTRC_NOTIMPL;
    pushArguments();
    zolt::RefObject* raw = nullptr;
    ZtResult rc = ui->UIValueHints(index, &raw);
    // The object is adopted before rc is checked, so an object handed out with a failure is still
    // released.
    zolt::Ref<zolt::RefObject> held = adopt(raw);
    if (ZtFailed(rc))
        return rc;
    // A success without an object is reported as ZTRC_NOTIMPL.
    if (!held)
        return ZTRC_NOTIMPL;
    out = held;
    return ZT_OK;
}

UIValueView ServerCommand::popup(unsigned index)
{
    zolt::Ref<zolt::RefObject> object;
    // Any failure gives a default-constructed UIValueView.
    if (ZtFailed(uiValueHints(index, object)))
        return {};
    return UIValueView(object);
}

} // namespace zt

#pragma once
// A host command object: declared arguments with their values, a message through which
// it reports, and what it does when executed or queried. The command service makes one
// per run from the registry, fills its arguments from the command text and runs it.

#include <string>
#include <utility>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Message.h"
#include "zolt/core/RefObject.h"
#include "zolt/core/Value.h"
#include "zolt/core/ValueArray.h"

namespace zolt {

class Item;

struct CommandArgument {
    std::string name;
    // How the host reads the argument's text: "integer" and "boolean" as integers
    // ("true"/"false" accepted), "float" as a float, "&item" as an item of the current
    // scene (by identity, else unique name), anything else as a string.
    std::string type;
    unsigned flags = 0; // the command's own flags for the argument; the host keeps them
    Value value;
    bool set = false;
};

class Command : public RefObject {
public:
    // The name it was registered under.
    const std::string& name() const { return name_; }
    // The command text it was made from (empty for one made directly).
    const std::string& text() const { return text_; }

    // Declares an argument and answers its index.
    int addArgument(const std::string& name, const std::string& type);
    int argumentCount() const { return static_cast<int>(args_.size()); }
    // Index of an argument by name, -1 when there is none.
    int argumentIndex(const std::string& name) const;
    const CommandArgument* argument(int index) const;
    bool setArgumentFlags(int index, unsigned flags);

    bool isSet(int index) const;
    bool setArgument(int index, const Value& value);
    void clearArgument(int index);
    // Argument values with a default for an unset or unreadable one.
    int intArgument(int index, int fallback) const;
    double floatArgument(int index, double fallback) const;
    std::string stringArgument(int index, const std::string& fallback) const;
    // The item of an "&item" argument, null when unset.
    Item* itemArgument(int index) const;

    // The argument the command text queried with '?', -1 when none.
    int queriedArgument() const { return queried_; }
    // The text's prefixes: '!' (quiet) and '+' (force dialogs).
    bool quiet() const { return quiet_; }
    bool forced() const { return forced_; }

    // The message through which the command reports; its code is the command's result.
    Message& message() { return *message_; }
    const Ref<Message>& messageRef() const { return message_; }

    // Why the command failed, in words, when it says; the command service records it
    // with the result.
    const std::string& reason() const { return reason_; }
    void setReason(std::string reason) { reason_ = std::move(reason); }

    // Runs the command; a failure is reported through message(). A thrown unsigned is
    // taken as the result code.
    virtual void execute(unsigned flags) = 0;
    // Answers the query of an argument by adding values; ZTRC_NOTIMPL by default.
    virtual ZtResult query(unsigned index, ValueArray& values);
    // The command's flags for the host (the servers layer passes them through).
    virtual unsigned commandFlags() const { return 0; }
    // Whether the command may run now; a disabled one is not executed, and says why
    // on the message it is given.
    virtual bool enabled(Message& why) { (void)why; return true; }

private:
    friend class CommandRegistry;
    friend class CommandService;

    std::string name_;
    std::string text_;
    std::string reason_;
    std::vector<CommandArgument> args_;
    int queried_ = -1;
    bool quiet_ = false;
    bool forced_ = false;
    Ref<Message> message_ = makeRef<Message>();
};

} // namespace zolt

#pragma once
// The command service: runs command texts through the host's one parser, makes
// command objects from texts and queries them, and opens command blocks.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Command.h"
#include "zolt/sdk/CZtUser_ValueArray.h"

// A command object made from a text (its arguments filled).
class CZtUser_Command {
public:
    CZtUser_Command() = default;
    explicit CZtUser_Command(zolt::Command* command) : command_(command) {}

    bool test() const { return static_cast<bool>(command_); }
    bool set(zolt::Command* command);
    zolt::Command* raw() const { return command_.get(); }

private:
    zolt::Ref<zolt::Command> command_;
};

class CZtLoc_CommandService {
public:
    virtual ~CZtLoc_CommandService() = default;
    // Whether a host is there.
    bool test() const;

    // Runs a command text at once (also from inside a running command). The flags and
    // the tag are accepted and not used. Answers the command's result: ZTRC_NOTFOUND for
    // an unknown command, ZTRC_INVALIDARG for malformed text or arguments.
    ZtResult ExecuteArgString(unsigned flags, unsigned tag, const char* text);
    // Starts and ends a command block with a name; blocks nest.
    ZtResult BlockBegin(const char* name, unsigned flags);
    ZtResult BlockEnd();
    // Makes a command object from a text without running it.
    ZtResult NewCommand(CZtUser_Command& command, const char* text);
    // Queries argument index of a command object into a value array; the array is made
    // when the wrapper holds none.
    ZtResult QueryIndex(CZtUser_Command& command, unsigned index, CZtUser_ValueArray& values);
};

class CZtUser_CommandService : public CZtLoc_CommandService {
};

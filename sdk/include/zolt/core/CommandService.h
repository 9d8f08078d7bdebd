#pragma once
// Runs command texts: parses them with the one parser, makes the command object from
// the registry, fills its arguments and executes or queries it, at once and on the
// calling thread (a command run from inside a command runs before the outer one goes
// on). Keeps a history of what ran, with command blocks.

#include <functional>
#include <string>
#include <vector>

#include "zolt/CommandText.h"
#include "zolt/ZtResult.h"
#include "zolt/core/Command.h"
#include "zolt/core/ValueArray.h"

namespace zolt {

class Host;

struct CommandRecord {
    enum class Kind { Execute, Query, BlockBegin, BlockEnd };
    Kind kind = Kind::Execute;
    std::string text;    // the command text, or the block's name
    ZtResult result = ZT_OK;
    int depth = 0;       // 0 for a top-level command, 1 for one run from inside it, ...
    std::vector<Value> values; // what a query answered
    std::string reason;        // why the text did not make a command, when it did not
};

class CommandService {
public:
    explicit CommandService(Host& host) : host_(host) {}

    // Runs a command text (a text with '?' runs the query and drops its values).
    // Answers the command's result: its message code; ZTRC_INVALIDARG for malformed
    // text or arguments, ZTRC_NOTFOUND for an unknown command. A top-level command
    // that leaves a message has it recorded by the dialog service (unless it failed
    // and its text began with '!'); then the settle hook runs.
    ZtResult execute(const std::string& text, unsigned flags = 0xFFFFFFFFu);
    // Makes a command object from a text, with its arguments filled (a '?' argument
    // stays unset and is noted as the queried one); nothing runs.
    ZtResult newCommand(const std::string& text, Ref<Command>& out);
    // Runs the query of argument index on a command object; recorded in the history
    // with the text the command was made from.
    ZtResult query(Command& command, unsigned index, ValueArray& values);

    // Command blocks group what runs between them under a name; they nest.
    ZtResult blockBegin(const std::string& name, unsigned flags);
    ZtResult blockEnd();
    const std::vector<std::string>& openBlocks() const { return blocks_; }

    // How deep the current command runs (0 when none runs).
    int depth() const { return depth_; }

    const std::vector<CommandRecord>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

    // Runs after each top-level command (the host settles its evaluation there); it is
    // not re-entered by the commands it runs itself.
    void setSettleHook(std::function<void()> hook) { settle_ = std::move(hook); }

private:
    ZtResult build(const zt::ParsedCommand& parsed, Ref<Command>& out, std::string* reason = nullptr);
    ZtResult fill(Command& command, const zt::ParsedArgument& arg, int index, std::string* reason);
    ZtResult runExecute(Command& command, unsigned flags);
    ZtResult runQuery(Command& command, unsigned index, ValueArray& values);
    void settle();

    Host& host_;
    std::vector<CommandRecord> history_;
    std::vector<std::string> blocks_;
    int depth_ = 0;
    bool settling_ = false;
    std::function<void()> settle_;
};

} // namespace zolt

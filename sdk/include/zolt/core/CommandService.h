#pragma once
// Runs command texts: parses them with the one parser, makes the command object from
// the registry, fills its arguments and executes or queries it, at once and on the
// calling thread (a command run from inside a command runs before the outer one goes
// on). Keeps a history of what ran, with command blocks; like a host's command history it
// is bounded: between each top-level command it forgets all but the newest records (1000
// unless set otherwise), so a long session does not grow without end.

#include <cstddef>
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
    std::string reason;        // why the text did not make a command, or why the command
                               // failed when it says (Command::reason)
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

    // The records kept, oldest first.
    const std::vector<CommandRecord>& history() const { return history_; }
    void clearHistory();
    // How many records were ever made; a caller takes it before a command to find that
    // command's record with record() afterwards.
    std::size_t recorded() const { return forgotten_ + history_.size(); }
    // The record of that number (counting from 0), null when it is forgotten or not made.
    const CommandRecord* record(std::size_t number) const;

    // How many records the history keeps at least; it forgets older ones once it holds
    // twice as many, and only between top-level commands.
    static constexpr std::size_t DefaultHistoryLimit = 1000;
    void setHistoryLimit(std::size_t limit) { historyLimit_ = limit; }

    // Runs after each top-level command (the host settles its evaluation there); it is
    // not re-entered by the commands it runs itself.
    void setSettleHook(std::function<void()> hook) { settle_ = std::move(hook); }

private:
    ZtResult build(const zt::ParsedCommand& parsed, Ref<Command>& out, std::string* reason = nullptr);
    ZtResult fill(Command& command, const zt::ParsedArgument& arg, int index, std::string* reason);
    ZtResult runExecute(Command& command, unsigned flags);
    ZtResult runQuery(Command& command, unsigned index, ValueArray& values);
    void settle();
    // Appends a record, first forgetting old ones when no command runs; its index.
    std::size_t append(CommandRecord record);

    Host& host_;
    std::vector<CommandRecord> history_;
    std::size_t forgotten_ = 0; // records made before the first one kept
    std::size_t historyLimit_ = DefaultHistoryLimit;
    std::vector<std::string> blocks_;
    int depth_ = 0;
    bool settling_ = false;
    std::function<void()> settle_;
};

} // namespace zolt

/*
 * Runs command text: parses it, builds a fresh command from the registry, fills its argument slots
 * by their types, then either executes it or answers the query named by its first "?" argument,
 * keeping a record of each step in the history. depth_ counts commands running inside other
 * commands; only a top-level command shows its message and calls settle afterwards. Record numbers
 * are global and offset by forgotten_, so records dropped from the front still count. Exceptions
 * thrown by a command become result codes and do not leave the service.
 */
#include "zolt/core/CommandService.h"

#include "zolt/core/Host.h"

namespace zolt {

namespace {

// Keeps the depth counted while a command runs, however it ends.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

bool isFloatType(const std::string& type)
{
    // Each of these slot types is parsed as a floating-point number.
    return type == "float" || type == "distance" || type == "percent" || type == "angle" || type == "time";
}

} // namespace

ZtResult CommandService::fill(Command& command, const zt::ParsedArgument& arg, int index, std::string* reason)
{
    CommandArgument& slot = command.args_[static_cast<size_t>(index)];
    if (arg.query) {
        // Only the first queried argument is kept; a later "?" argument is accepted but its slot
        // stays unset.
        if (command.queried_ < 0)
            command.queried_ = index;
        return ZT_OK;
    }
    Value v;
    // Boolean slots are parsed exactly like integer slots.
    if (slot.type == "integer" || slot.type == "boolean") {
        if (!Value::fromText(Value::Type::Integer, arg.value, v)) {
            if (reason)
                *reason = "argument " + slot.name + " takes " + (slot.type == "boolean" ? "a boolean" : "an integer")
                    + ", not " + zt::Quote(arg.value);
            return ZTRC_INVALIDARG;
        }
    } else if (isFloatType(slot.type)) {
        if (!Value::fromText(Value::Type::Float, arg.value, v)) {
            if (reason)
                *reason = "argument " + slot.name + " takes a number, not " + zt::Quote(arg.value);
            return ZTRC_INVALIDARG;
        }
    } else if (slot.type == "&item") {
        // An empty item argument stays unset: the command decides. A name that matches
        // no item of the current scene is refused before the command runs.
        if (arg.value.empty())
            return ZT_OK;
        Scene* scene = host_.currentScene();
        Item* item = scene ? scene->findItem(arg.value) : nullptr;
        if (!item) {
            if (reason)
                *reason = "argument " + slot.name + " names no item: " + zt::Quote(arg.value);
            return ZTRC_INVALIDARG;
        }
        // The slot keeps the item itself as an object value, so itemArgument can return it and
        // stringArgument gives its identity.
        v = Value::object(Ref<RefObject>(item));
    } else {
        // Any other slot type, including an unknown one, keeps the raw text as a string.
        v = Value::string(arg.value);
    }
    slot.value = v;
    slot.set = true;
    return ZT_OK;
}

ZtResult CommandService::build(const zt::ParsedCommand& parsed, Ref<Command>& out, std::string* reason)
{
    Ref<Command> cmd = host_.commands().create(parsed.name);
    if (!cmd) {
        if (reason)
            *reason = "no command " + parsed.name;
        return ZTRC_NOTFOUND;
    }
    cmd->quiet_ = parsed.quiet;
    cmd->forced_ = parsed.force;
    // taken marks every slot filled so far, and positional arguments skip it. Example: with slots
    // a, b, c and the arguments "b:1 2 3", b is filled by name, 2 goes to a and 3 to c.
    std::vector<bool> taken(static_cast<size_t>(cmd->argumentCount()), false);
    int next = 0;
    for (const zt::ParsedArgument& arg : parsed.args) {
        int index = -1;
        if (!arg.name.empty()) {
            index = cmd->argumentIndex(arg.name);
        } else {
            while (next < cmd->argumentCount() && taken[static_cast<size_t>(next)])
                ++next;
            index = next < cmd->argumentCount() ? next++ : -1;
        }
        if (index < 0 || taken[static_cast<size_t>(index)]) {
            if (reason)
                *reason = !arg.name.empty() && index < 0 ? "no argument " + arg.name
                        : index < 0                     ? "too many arguments"
                                                        : "argument " + cmd->args_[static_cast<size_t>(index)].name
                            + " given twice";
            return ZTRC_INVALIDARG;
        }
        taken[static_cast<size_t>(index)] = true;
        ZtResult rc = fill(*cmd, arg, index, reason);
        if (ZtFailed(rc))
            return rc;
    }
    out = cmd;
    return ZT_OK;
}

ZtResult CommandService::runExecute(Command& command, unsigned flags)
{
    DepthGuard guard(depth_);
    try {
        // enabled may set its own failure code; if it left a success code, failed is set so that a
        // disabled command never reports success.
        if (!command.enabled(command.message())) {
            if (ZtSucceeded(command.message().code()))
                command.message().setCode(ZTRC_FAILED);
            return command.message().code();
        }
        command.execute(flags);
    } catch (unsigned code) {
        command.message().setCode(code);
    } catch (...) {
        command.message().setCode(ZTRC_FAILED);
    }
    return command.message().code();
}

void CommandService::clearHistory()
{
    // The count carries on after a clear, so the next record gets the next number.
    forgotten_ += history_.size();
    history_.clear();
}

const CommandRecord* CommandService::record(std::size_t number) const
{
    // Numbers below forgotten_ belong to dropped or cleared records.
    if (number < forgotten_ || number - forgotten_ >= history_.size())
        return nullptr;
    return &history_[number - forgotten_];
}

std::size_t CommandService::append(CommandRecord record)
{
    // Only between top-level commands: a running command's record keeps its index.
    if (depth_ == 0 && history_.size() >= 2 * historyLimit_ && history_.size() > historyLimit_) {
        const std::size_t drop = history_.size() - historyLimit_;
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
        forgotten_ += drop;
    }
    history_.push_back(std::move(record));
    // A position in history_, not a global record number; execute and query index history_ with it
    // directly.
    return history_.size() - 1;
}

ZtResult CommandService::execute(const std::string& text, unsigned flags)
{
    // The record goes in before parsing, so records of commands this one runs come after it.
    size_t at = append({CommandRecord::Kind::Execute, text, ZT_OK, depth_, {}, {}});
    // Read before the command runs, since the command itself raises depth_ while it runs.
    bool topLevel = depth_ == 0;

    zt::ParsedCommand parsed;
    Ref<Command> cmd;
    std::string reason;
    // A text that does not parse fails as an invalid argument, with the parser's reason.
    ZtResult rc = zt::ParseCommand(text, parsed, &reason) ? build(parsed, cmd, &reason) : ZTRC_INVALIDARG;
    history_[at].reason = reason;
    if (ZtSucceeded(rc)) {
        cmd->text_ = text;
        // The record turns into a query record and keeps a copy of every value answered.
        if (cmd->queriedArgument() >= 0) {
            history_[at].kind = CommandRecord::Kind::Query;
            Ref<ValueArray> values = makeRef<ValueArray>();
            rc = runQuery(*cmd, static_cast<unsigned>(cmd->queriedArgument()), *values);
            for (int i = 0; i < values->count(); ++i)
                history_[at].values.push_back(values->at(i));
        } else {
            rc = runExecute(*cmd, flags);
            // On failure the command's own reason replaces the one left by parsing and building.
            if (ZtFailed(rc))
                history_[at].reason = cmd->reason();
            const Message& msg = cmd->message();
            // A quiet command hides its message only when it fails.
            if (topLevel && msg.hasMessage() && !(cmd->quiet() && ZtFailed(rc)))
                host_.dialogs().recordCommandMessage(msg, host_.messageTables().format(msg));
        }
    }
    history_[at].result = rc;
    // Settling runs only after the outermost command, once its record is complete.
    if (topLevel)
        settle();
    return rc;
}

ZtResult CommandService::newCommand(const std::string& text, Ref<Command>& out)
{
    zt::ParsedCommand parsed;
    if (!zt::ParseCommand(text, parsed))
        return ZTRC_INVALIDARG;
    // Builds the command without running it or adding a history record.
    ZtResult rc = build(parsed, out);
    if (ZtSucceeded(rc))
        out->text_ = text;
    return rc;
}

ZtResult CommandService::query(Command& command, unsigned index, ValueArray& values)
{
    size_t at = append({CommandRecord::Kind::Query, command.text(), ZT_OK, depth_, {}, {}});
    // Values already in the array before this call are not copied into the record.
    int before = values.count();
    ZtResult rc = runQuery(command, index, values);
    history_[at].result = rc;
    for (int i = before; i < values.count(); ++i)
        history_[at].values.push_back(values.at(i));
    return rc;
}

ZtResult CommandService::runQuery(Command& command, unsigned index, ValueArray& values)
{
    // An index past the last argument slot is refused before the command is asked.
    if (static_cast<int>(index) >= command.argumentCount())
        return ZTRC_INVALIDARG;
    DepthGuard guard(depth_);
    try {
        return command.query(index, values);
    } catch (unsigned code) {
        return code;
    } catch (...) {
        return ZTRC_FAILED;
    }
}

ZtResult CommandService::blockBegin(const std::string& name, unsigned flags)
{
    (void)flags;
    // Blocks nest as a stack; blockEnd records the name of the innermost open block.
    blocks_.push_back(name);
    append({CommandRecord::Kind::BlockBegin, name, ZT_OK, depth_, {}, {}});
    return ZT_OK;
}

ZtResult CommandService::blockEnd()
{
    if (blocks_.empty())
        return ZTRC_FAILED;
    append({CommandRecord::Kind::BlockEnd, blocks_.back(), ZT_OK, depth_, {}, {}});
    blocks_.pop_back();
    return ZT_OK;
}

void CommandService::settle()
{
    // settling_ stops a settle call made from inside settle_ from running it again; anything
    // settle_ throws is swallowed.
    if (!settle_ || settling_)
        return;
    settling_ = true;
    try {
        settle_();
    } catch (...) {
    }
    settling_ = false;
}

} // namespace zolt

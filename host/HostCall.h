#pragma once
// One run of a host command: the host, the printer, the line's arguments, and the
// reason the command gives when it fails.

#include <map>
#include <string>

#include "Arguments.h"
#include "Printer.h"
#include "zolt/ZtResult.h"

namespace zolt {
class Channel;
class Host;
class Item;
class Scene;
class Value;
} // namespace zolt

namespace zolt::headless {

// What host commands remember between lines of a script: how far the expectations
// have read the messages shown and each log subsystem's entries.
struct ScriptState {
    size_t messagesRead = 0; // dialog records read, counted among every record made
    std::map<std::string, size_t> logRead;
};

struct HostCall {
    Host& host;
    Printer& printer;
    Arguments args;
    std::string reason;
    ScriptState* state = nullptr;

    // Fails with a code and a reason.
    ZtResult fail(ZtResult rc, std::string why)
    {
        reason = std::move(why);
        return rc;
    }
    // The current scene; null (with the reason set) when there is none.
    Scene* scene();
    // An item of the current scene by identity or unique name; null (with the reason
    // set) when there is none of that name.
    Item* item(const std::string& name);
    // The text of an edit as a value of the channel (named channelName on the line);
    // false (with the reason set) for an object channel, a text that is no value of the
    // channel's type, or a text no scene file can hold (SceneFile::holdsText): what a
    // scene cannot save is never stored.
    bool editValue(const Channel& channel, const std::string& channelName, const std::string& text, Value& out);
    // Whether a path of the line names a file: false (with the reason set) for one that
    // holds a zero byte, which the system would take cut there, another file.
    bool usablePath(const std::string& path);
    // A path of the line as the system takes it: with a leading path alias (keep:t.zscene)
    // resolved to the alias's folder; any other path as it is.
    std::string localPath(const std::string& path) const;
};

// A time in seconds for an edit or a read: a finite number (no scene file holds a key at
// another time); false when the text is no such number.
bool ToTime(const std::string& text, double& out);

using HostHandler = ZtResult (*)(HostCall&);

// The handlers, grouped by what they touch.
ZtResult SceneNew(HostCall& call);
ZtResult ItemNew(HostCall& call);
ZtResult Select(HostCall& call);
ZtResult SelectAdd(HostCall& call);
ZtResult TimeSet(HostCall& call);
ZtResult Link(HostCall& call);
ZtResult ChannelSet(HostCall& call);
ZtResult ChannelGet(HostCall& call);
ZtResult ChannelExpect(HostCall& call);
ZtResult Answer(HostCall& call);
ZtResult Tree(HostCall& call);
ZtResult ExpectChildren(HostCall& call);
ZtResult Form(HostCall& call);
ZtResult Popup(HostCall& call);
ZtResult ExpectFile(HostCall& call);
ZtResult SelectVMap(HostCall& call);
ZtResult ChannelKey(HostCall& call);
ZtResult Channels(HostCall& call);
ZtResult CommandInfo(HostCall& call);
ZtResult Alias(HostCall& call);
ZtResult ClipImage(HostCall& call);
ZtResult FormRun(HostCall& call);
ZtResult ExpectMessage(HostCall& call);
ZtResult ExpectLog(HostCall& call);
ZtResult SceneSave(HostCall& call);
ZtResult SceneLoad(HostCall& call);
ZtResult ItemDuplicate(HostCall& call);
ZtResult ItemDelete(HostCall& call);

// The command of a form line, without the mark "{ " or "} " that opens or closes a group
// of controls shown in one row; the mark ('{', '}', or 0 for none) goes to mark.
std::string FormLineCommand(const std::string& line, char* mark = nullptr);

} // namespace zolt::headless

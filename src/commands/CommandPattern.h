#pragma once
// What every "parvex." command shares: its flags, the message table, finding the
// material item from argument 0 (any other item is refused) and its registry key, the current scene, reporting a
// message, answering a query, and registering the command class with the host.

#include <string>

#include "zolt/sdk.h"

// Command flags of basic_CmdFlags.
constexpr unsigned ParvexCmdFlagsModel = 0x1000000u;
constexpr unsigned ParvexCmdFlagsModelUI = 0x6000000u;
// Argument flags of the query argument.
constexpr unsigned ParvexArgFlagsQuery = 2u;

// The host message table of the plug-in's user-facing messages, and its ids.
constexpr const char* ParvexMessageTable = "parvex.item";
enum ParvexMessageId : unsigned {
    ParvexMsgOtherMaterial = 1001,
    ParvexMsgArchiveMissing = 1002,
    ParvexMsgEngineSwitchFailed = 1005,
    ParvexMsgEngineStored = 1006,
    ParvexMsgAbout = 1007,
    ParvexMsgArchiveNotValid = 1008,
    ParvexMsgBakeFailed = 1009,
    ParvexMsgGpuQuestion = 1010,
    ParvexMsgShadingModeRefused = 1011,
    // "parvex.load" cannot read the archive file (load result 4); argument 1: its path,
    // argument 2: the reason.
    ParvexMsgArchiveUnreadable = 1012,
};

// The item of argument 0 ("Parvex", "&item"), whatever its type; false when the argument
// is unset or names no item. Only the bake command takes any item.
bool parseMaterialItem(const CZtDynamicAttributes& args, CZtUser_Item& item);
// True for a material item: an item of the type "Parvex" or "material.ParvexMaterial".
bool isParvexItem(const CZtUser_Item& item);
// The material item of argument 0; false when the argument is unset, names no item or
// names an item of another type (an output clip, a shader, the render item), so that a
// command never reads or writes the channels of an item that is no material.
bool parseParvexItem(const CZtDynamicAttributes& args, CZtUser_Item& item);
// Another item argument, the same way.
bool parseItemArgument(const CZtDynamicAttributes& args, unsigned index, CZtUser_Item& item);
// The item's registry key: its string channel "pvxName" in its scene's "edit" action;
// empty when the item has none.
std::string readParvexName(const CZtUser_Item& item);

// The current scene; false, with ZTRC_NOSCENE (0x80000017) on the command's message,
// when no scene is current.
bool currentSceneOrFail(CZtUser_Message& msg, CZtUser_Scene& scene);

// What a command answers when its arguments do not name what it needs (another item
// than a material item, an item without the key it needs): its execution puts it on
// its message, its query answers it.
constexpr ZtResult ParvexArgumentsRefused = ZTRC_INVALIDARG;

// Fails a command whose arguments do not name what it needs: ParvexArgumentsRefused
// on its message.
void refuseArguments(CZtUser_Message& msg);

// Puts a failure code and a message of the table "parvex.item" on the command.
void setParvexMessage(CZtUser_Message& msg, ZtResult code, unsigned id);

// Adds exactly one integer to the query values and answers 0, whatever the host
// answered to the addition.
ZtResult answerQueryInt(zolt::ValueArray* values, int value);

// Registers a command class under its name: the Command interface, and unless
// commandOnly the Attributes and AttributesUI interfaces.
template <class T>
void registerParvexCommand(const char* name, bool commandOnly = false)
{
    auto* factory = new CZtPolymorph<T>;
    factory->AddInterface(new CZtIfc_Command<T>);
    if (!commandOnly) {
        factory->AddInterface(new CZtIfc_Attributes<T>);
        factory->AddInterface(new CZtIfc_AttributesUI<T>);
    }
    zt::AddServer(name, factory);
}

#pragma once
// The texts of the plug-in's message table "parvex.item", so that the messages the
// plug-in shows read as a user would see them.

namespace zolt {
class MessageTables;
}

namespace zolt::headless {

// Defines entries 1001, 1002 and 1005 to 1011 of "parvex.item" ("%N" stands for
// argument N).
void DefinePluginMessages(MessageTables& tables);

} // namespace zolt::headless

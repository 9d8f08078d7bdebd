/*
 * Registers the plug-in's user-facing texts under the message table name "parvex.item", so that
 * messages the plug-in raises by id print as readable sentences.
 */
#include "PluginMessages.h"

#include "zolt/core/MessageTables.h"

namespace zolt::headless {

void DefinePluginMessages(MessageTables& tables)
{
    const struct {
        unsigned id;
        const char* text;
    } texts[] = {
        {1001, "This Parvex item already holds another material."},
        {1002, "The Parvex file %1 cannot be found. Please choose where it is now."},
        {1005, "The GPU engine cannot be used; the CPU engine renders instead."},
        {1006, "The engine choice is stored. It takes effect the next time Parvex starts."},
        {1007, "Parvex engine %1 %2.%3.%4, %5, build %6, %7"},
        {1008, "The file is no valid Parvex archive."},
        {1009, "The outputs could not be baked to disk: %1"},
        {1010, "The GPU engine is about to be used. Go on?"},
        {1011, "The shading mode cannot change once a Parvex archive is loaded."},
        {1012, "The Parvex file %1 cannot be read: %2."},
    };
    // Each id and text pair goes into the table in list order; %N placeholders are kept as
    // written, to be filled with argument N when the message is shown.
    for (const auto& t : texts)
        tables.define("parvex.item", t.id, t.text);
}

} // namespace zolt::headless

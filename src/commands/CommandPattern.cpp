/*
 * Implements the helpers shared by the "parvex." commands. Item arguments are read through a value
 * reference, and material items are told apart by their exact type name. Failures are reported by
 * setting a code, and optionally a table message, on the command's message.
 */
#include "CommandPattern.h"

#include "zolt/ZoltSceneHelpers.h"

bool parseItemArgument(const CZtDynamicAttributes& args, unsigned index, CZtUser_Item& item)
{
    CZtUser_ValueReference ref;
    // An unset argument and a reference that tests false both count as no item, so Get is never
    // tried on them.
    if (!args.dyna_Object(index, ref) || !ref.test())
        return false;
    return ref.Get(item);
}

bool parseMaterialItem(const CZtDynamicAttributes& args, CZtUser_Item& item)
{
    return parseItemArgument(args, 0, item);
}

bool isParvexItem(const CZtUser_Item& item)
{
    return isExactly(item, "material.ParvexMaterial") || isExactly(item, "Parvex");
}

bool parseParvexItem(const CZtDynamicAttributes& args, CZtUser_Item& item)
{
    CZtUser_Item found;
    // Reading into a local item leaves the caller's item unchanged when the argument names an item
    // of another type.
    if (!parseItemArgument(args, 0, found) || !isParvexItem(found))
        return false;
    item = found;
    return true;
}

std::string readParvexName(const CZtUser_Item& item)
{
    return readItemString(item, "pvxName");
}

bool currentSceneOrFail(CZtUser_Message& msg, CZtUser_Scene& scene)
{
    if (CZtSceneSelection().Get(scene))
        return true;
    msg.SetCode(ZTRC_NOSCENE);
    return false;
}

void refuseArguments(CZtUser_Message& msg)
{
    msg.SetCode(ParvexArgumentsRefused);
}

void setParvexMessage(CZtUser_Message& msg, ZtResult code, unsigned id)
{
    msg.SetCode(code);
    msg.SetMsg(ParvexMessageTable, id);
}

ZtResult answerQueryInt(zolt::ValueArray* values, int value)
{
    CZtUser_ValueArray array(values);
    array.AddInt(value);
    return ZT_OK;
}

#include "CommandPattern.h"

bool parseItemArgument(const CZtDynamicAttributes& args, unsigned index, CZtUser_Item& item)
{
    CZtUser_ValueReference ref;
    if (!args.dyna_Object(index, ref) || !ref.test())
        return false;
    return ref.Get(item);
}

bool parseMaterialItem(const CZtDynamicAttributes& args, CZtUser_Item& item)
{
    return parseItemArgument(args, 0, item);
}

std::string readParvexName(const CZtUser_Item& item)
{
    std::string key;
    CZtUser_ChannelRead read;
    if (read.from(item))
        read.GetString(item, "pvxName", key);
    return key;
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

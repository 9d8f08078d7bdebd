/*
 * Writes integer, real, string and object values into an item's channels through its scene, at a
 * stored action and time. write checks the scene and item, then forwards one channel write. The
 * CZtLoc_ typed methods take unsigned indices and return codes. The CZtUser_ Set overloads take a
 * channel name or a signed index and return bool. from stores "edit" at a given time, and
 * setupFrom stores "setup" at time 0.
 */
#include "zolt/sdk/CZtUser_ChannelWrite.h"

bool CZtLoc_ChannelWrite::set(zolt::Scene* scene, const std::string& action, double time)
{
    scene_ = zolt::Ref<zolt::Scene>(scene);
    action_ = action;
    time_ = time;
    return scene != nullptr;
}

ZtResult CZtLoc_ChannelWrite::write(const CZtLoc_Item& item, int index, const zolt::Value& value)
{
    if (!scene_ || !item.test())
        return ZTRC_INVALIDARG;
    // Unlike the reader, the action string goes to the scene as-is, with no mapping to a layer.
    return scene_->writeChannel(*item.raw(), index, action_, time_, value);
}

ZtResult CZtLoc_ChannelWrite::Double(const CZtLoc_Item& item, unsigned index, double value)
{
    // The unsigned index is cast to int and not checked here. Only the Set overloads below reject
    // negative indices.
    return write(item, static_cast<int>(index), zolt::Value::real(value));
}

ZtResult CZtLoc_ChannelWrite::Integer(const CZtLoc_Item& item, unsigned index, int value)
{
    return write(item, static_cast<int>(index), zolt::Value::integer(value));
}

ZtResult CZtLoc_ChannelWrite::String(const CZtLoc_Item& item, unsigned index, const char* value)
{
    // A null string is rejected before any value is built, so write never sees it.
    if (!value)
        return ZTRC_INVALIDARG;
    return write(item, static_cast<int>(index), zolt::Value::string(value));
}

ZtResult CZtLoc_ChannelWrite::ValueObj(const CZtLoc_Item& item, unsigned index, zolt::Ref<zolt::RefObject> object)
{
    return write(item, static_cast<int>(index), zolt::Value::object(std::move(object)));
}

bool CZtUser_ChannelWrite::from(const CZtUser_Item& item, double time)
{
    return item.test() && set(item.raw()->scene(), "edit", time);
}

bool CZtUser_ChannelWrite::setupFrom(const CZtUser_Item& item)
{
    return item.test() && set(item.raw()->scene(), "setup", 0.0);
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, const char* name, int value)
{
    // A null name fails before lookup. An unknown name gives index -1, which the index overload
    // rejects without writing.
    return name && Set(item, item.ChannelIndex(name), value);
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, const char* name, double value)
{
    return name && Set(item, item.ChannelIndex(name), value);
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, const char* name, const char* value)
{
    return name && Set(item, item.ChannelIndex(name), value);
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, const char* name, const std::string& value)
{
    return name && Set(item, item.ChannelIndex(name), value);
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, int index, int value)
{
    // Negative indices, including the -1 from a failed name lookup, return false without calling
    // write.
    return index >= 0 && ZtSucceeded(write(item, index, zolt::Value::integer(value)));
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, int index, double value)
{
    return index >= 0 && ZtSucceeded(write(item, index, zolt::Value::real(value)));
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, int index, const char* value)
{
    // Both the index and the string pointer are checked before the value is built.
    return index >= 0 && value && ZtSucceeded(write(item, index, zolt::Value::string(value)));
}

bool CZtUser_ChannelWrite::Set(const CZtUser_Item& item, int index, const std::string& value)
{
    return index >= 0 && ZtSucceeded(write(item, index, zolt::Value::string(value)));
}

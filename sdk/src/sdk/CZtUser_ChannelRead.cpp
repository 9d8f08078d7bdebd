/*
 * Reads channel values of an item through a scene, at a stored action and time. set captures these
 * three; read hands them to the scene for one channel index; readAs and ValueObj turn the raw
 * value into a typed result. The CZtUser_ layer adds lookup by channel name and reports failure as
 * 0 or false. from binds to the item's own scene, either with "edit" at time 0 or with an empty
 * action at a given time.
 */
#include "zolt/sdk/CZtUser_ChannelRead.h"

#include "zolt/sdk/CZtUser_ValueArray.h"

bool CZtLoc_ChannelRead::set(zolt::Scene* scene, const std::string& action, double time)
{
    scene_ = zolt::Ref<zolt::Scene>(scene);
    action_ = action;
    time_ = time;
    // The scene reference is replaced even by null, so later reads fail with invalid-argument
    // rather than using an earlier scene.
    return scene != nullptr;
}

ZtResult CZtLoc_ChannelRead::read(const CZtLoc_Item& item, int index, zolt::Value& out) const
{
    if (!scene_ || !item.test())
        return ZTRC_INVALIDARG;
    // The stored action string is mapped to a channel layer on every read, not once in set.
    return scene_->readChannel(*item.raw(), index, zolt::channelLayerOf(action_), time_, out);
}

template <class T>
ZtResult CZtLoc_ChannelRead::readAs(const CZtLoc_Item& item, unsigned index, bool (zolt::Value::*convert)(T&) const,
                                    T* value) const
{
    zolt::Value v;
    ZtResult rc = read(item, static_cast<int>(index), v);
    if (ZtFailed(rc))
        return rc;
    // A null output pointer short-circuits before any conversion and gives invalid-argument. A
    // value that cannot convert to T gives the same code.
    return value && (v.*convert)(*value) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_ChannelRead::Double(const CZtLoc_Item& item, unsigned index, double* value) const
{
    return readAs(item, index, &zolt::Value::toFloat, value);
}

ZtResult CZtLoc_ChannelRead::Integer(const CZtLoc_Item& item, unsigned index, int* value) const
{
    return readAs(item, index, &zolt::Value::toInteger, value);
}

ZtResult CZtLoc_ChannelRead::String(const CZtLoc_Item& item, unsigned index, std::string& value) const
{
    return readAs(item, index, &zolt::Value::toString, &value);
}

ZtResult CZtLoc_ChannelRead::ValueObj(const CZtLoc_Item& item, unsigned index, zolt::Ref<zolt::RefObject>& object) const
{
    zolt::Value v;
    ZtResult rc = read(item, static_cast<int>(index), v);
    if (ZtFailed(rc))
        return rc;
    // A value that is not an object, or an object value holding null, reports not-found rather
    // than invalid-argument.
    if (v.type() != zolt::Value::Type::Object || !v.object())
        return ZTRC_NOTFOUND;
    object = v.object();
    return ZT_OK;
}

bool CZtUser_ChannelRead::from(const CZtUser_Item& item)
{
    return item.test() && set(item.raw()->scene(), "edit", 0.0);
}

bool CZtUser_ChannelRead::from(const CZtUser_Item& item, double time)
{
    return item.test() && set(item.raw()->scene(), "", time);
}

int CZtUser_ChannelRead::IValue(const CZtUser_Item& item, const std::string& name) const
{
    int index = item.ChannelIndex(name);
    int v = 0;
    // An unknown name (index -1) and a failed read both return 0, so the caller cannot tell them
    // from a stored zero.
    if (index < 0 || ZtFailed(Integer(item, static_cast<unsigned>(index), &v)))
        return 0;
    return v;
}

double CZtUser_ChannelRead::FValue(const CZtUser_Item& item, const std::string& name) const
{
    int index = item.ChannelIndex(name);
    double v = 0;
    if (index < 0 || ZtFailed(Double(item, static_cast<unsigned>(index), &v)))
        return 0.0;
    return v;
}

bool CZtUser_ChannelRead::GetString(const CZtUser_Item& item, const std::string& name, std::string& value) const
{
    return GetString(item, item.ChannelIndex(name), value);
}

bool CZtUser_ChannelRead::GetString(const CZtUser_Item& item, int index, std::string& value) const
{
    if (index < 0)
        return false;
    // Reading into a local string leaves value unchanged when the read fails.
    std::string text;
    if (ZtFailed(String(item, static_cast<unsigned>(index), text)))
        return false;
    value = text;
    return true;
}

bool CZtUser_ChannelRead::Object(const CZtUser_Item& item, const std::string& name, CZtUser_Value& value) const
{
    int index = item.ChannelIndex(name);
    zolt::Ref<zolt::RefObject> object;
    if (index < 0 || ZtFailed(ValueObj(item, static_cast<unsigned>(index), object)))
        return false;
    // Boxes the object in a new ValueBox and hands that box to value. The result is whatever
    // value.set reports.
    return value.set(zolt::makeRef<zolt::ValueBox>(zolt::Value::object(object)).get());
}

/*
 * Holds the channel definitions of one item type and lets a builder add channels to it. addChannel
 * keeps channel names unique: when a name is already present it returns that channel's index and
 * drops the new definition. setPackage marks the type unprepared, and prepare then lets the
 * package add its channels once. ChannelAdder works through newChannel followed by setters, and
 * each setter acts only on the channel that the last newChannel call actually appended.
 */
#include "zolt/core/ItemType.h"

namespace zolt {

ItemType::ItemType(int code, std::string name, int superCode)
    : code_(code), name_(std::move(name)), super_(superCode)
{
}

int ItemType::addChannel(ChannelDef def)
{
    // The search is linear by name. On a duplicate, the definition already stored is kept
    // unchanged and the index of that earlier channel is returned.
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].name == def.name)
            return static_cast<int>(i);
    }
    // A definition that arrives without a value type name gets the name derived from its
    // ChannelType.
    if (def.valueType.empty())
        def.valueType = channelTypeName(def.type);
    channels_.push_back(std::move(def));
    return static_cast<int>(channels_.size() - 1);
}

void ItemType::setPackage(Ref<ItemPackage> package)
{
    package_ = std::move(package);
    // A new package has not yet added its channels, so the next prepare() call runs setupChannels
    // again. Because addChannel skips names already present, channels that were set up before are
    // not duplicated.
    prepared_ = false;
}

void ItemType::prepare()
{
    if (prepared_)
        return;
    // The flag is set before setupChannels runs, so a prepare() call made from inside the package
    // returns at once.
    prepared_ = true;
    if (package_)
        package_->setupChannels(*this);
}

ChannelDef* ChannelAdder::current()
{
    // Null before any newChannel and when the last name was already taken. This way the setters
    // never alter a channel that was defined earlier.
    if (current_ < 0 || !currentIsNew_)
        return nullptr;
    return &type_.channels()[static_cast<size_t>(current_)];
}

bool ChannelAdder::newChannel(const std::string& name, const std::string& typeName)
{
    if (name.empty() || typeName.empty())
        return false;
    size_t before = type_.channels().size();
    ChannelDef def;
    def.name = name;
    def.type = channelTypeFromName(typeName);
    def.valueType = typeName;
    current_ = type_.addChannel(std::move(def));
    // A duplicate name leaves the count unchanged. For example, with 3 channels and an existing
    // name the count stays 3, so currentIsNew_ is false, yet the call still returns true.
    currentIsNew_ = type_.channels().size() > before;
    return true;
}

bool ChannelAdder::setInternal()
{
    ChannelDef* d = current();
    if (!d)
        return false;
    d->internal = true;
    return true;
}

bool ChannelAdder::setDefault(double floatValue, int intValue)
{
    ChannelDef* d = current();
    if (!d)
        return false;
    // The storage kind picks which argument is used. Integer storage takes intValue, float storage
    // takes floatValue, and any other kind is refused.
    switch (channelStorage(d->type)) {
    case Value::Type::Integer: d->defaultValue = Value::integer(intValue); return true;
    case Value::Type::Float: d->defaultValue = Value::real(floatValue); return true;
    default: return false;
    }
}

bool ChannelAdder::setUserName(const std::string& userName)
{
    ChannelDef* d = current();
    if (!d)
        return false;
    d->userName = userName;
    return true;
}

bool ChannelAdder::setStorage(const std::string& storage)
{
    ChannelDef* d = current();
    if (!d || storage.empty())
        return false;
    d->storage = storage;
    return true;
}

} // namespace zolt

/*
 * Owns a scene's items, its named item graphs and its channel links, each link running from a
 * driver channel to a driven channel. newItem and duplicateItem build items with merged type
 * channels, object values, a unique name and a package instance, and then tell the host.
 * writeChannel first checks through takesValue that the channel and every channel it drives would
 * take the value, then stores it and passes it down the links. checkLinkShape keeps the links free
 * of loops, which that recursion relies on. removeItem and clear tell the host or selection first,
 * then detach items from graphs and links, and hand instances back to their packages last.
 */
#include "zolt/core/Scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"

namespace zolt {

namespace {

bool compatible(Value::Type a, Value::Type b)
{
    // For links, integer and float storage count as one kind. Any other kind matches only itself.
    auto numeric = [](Value::Type t) { return t == Value::Type::Integer || t == Value::Type::Float; };
    return a == b || (numeric(a) && numeric(b));
}

ItemPackage* packageOf(ItemTypeRegistry& types, int type)
{
    return types.packageOf(type);
}

// A copy of an object value made through its value type; an object of a type the
// host does not know is shared as it is.
Value copyObjectValue(const ObjectValueTypes& types, const ChannelDef& def, const Value& value)
{
    Ref<RefObject> from = value.object();
    // If the value type cannot make a new object, the copy also falls back to sharing the original
    // object.
    ObjectValueType* type = from ? types.find(storageTypeOf(def)) : nullptr;
    if (!type)
        return value;
    Ref<RefObject> to = type->make();
    if (!to)
        return value;
    type->copy(*to, *from);
    return Value::object(to);
}

// "ITEM CHANNEL", as commands name a channel.
std::string channelName(const Item& item, int channel)
{
    const Channel* c = item.channel(channel);
    // A channel index that does not exist is shown as "#N". For example, item "mask001" with
    // channel 4 gives "mask001 #4".
    return item.identity() + " " + (c ? c->def().name : "#" + std::to_string(channel));
}

// A value as a reason shows it.
std::string valueText(const Value& value)
{
    // Texts and objects are named only by their kind, while numbers and other values show their
    // text.
    switch (value.type()) {
    case Value::Type::String: return "a text";
    case Value::Type::Object: return "an object";
    case Value::Type::None: return "no value";
    default: return value.text();
    }
}

// why may be null. The code is returned either way.
ZtResult refuse(std::string* why, ZtResult rc, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return rc;
}

// Why one channel would not store a value (a key at that time when keyed); empty when it
// would. Links are not followed.
std::string refusalOf(const Item& item, int channel, bool keyed, double time, const Value& value)
{
    const Channel* c = item.channel(channel);
    Value stored;
    if (!c)
        return item.identity() + " has no channel #" + std::to_string(channel);
    // Checks run in order: conversion to the channel's type, then a text with a zero byte, then a
    // key time that is not finite.
    if (!c->convert(value, stored))
        return channelName(item, channel) + " (" + channelTypeName(c->def().type) + ") cannot hold " + valueText(value);
    if (!SceneFile::holdsValue(stored))
        return channelName(item, channel) + " cannot hold a text with a zero byte, which no scene file holds";
    // Only a keyed write has a time that is stored, so a NaN or infinite time matters only then.
    if (keyed && !std::isfinite(time))
        return "no scene file holds a key of " + channelName(item, channel) + " at time " + Value::real(time).text();
    return {};
}

} // namespace

Scene::Scene(Host& host) : host_(&host)
{
    // Every scene starts with the four standard graphs.
    resetGraphs();
}

Scene::~Scene()
{
    // Clearing on destruction lets packages receive the instances of the remaining items.
    clear();
}

void Scene::resetGraphs()
{
    graphs_.clear();
    // Only "parent" is made as a hierarchy. Graphs added later are dropped by each reset.
    addGraph("parent", true);
    addGraph("source");
    addGraph("reference");
    addGraph("itemGroups");
}

bool Scene::validIdentity(const std::string& id)
{
    // A valid identity has at least 3 characters, contains no space, control character, quote,
    // brace, colon or backslash, and ends in three digits. For example, "mask001" is valid and
    // "mask01" is not.
    if (id.size() < 3)
        return false;
    for (char c : id) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u) || std::iscntrl(u) || c == '"' || c == '{' || c == '}' || c == ':' || c == '\\')
            return false;
    }
    for (size_t i = id.size() - 3; i < id.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(id[i])))
            return false;
    }
    return true;
}

std::string Scene::makeIdentity(int type)
{
    std::string prefix;
    if (const ItemType* t = host_->itemTypes().type(type)) {
        // The prefix keeps only the letters, digits and underscores of the type name. An unknown
        // type or an empty result falls back to "item".
        for (char c : t->name()) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                prefix += c;
        }
    }
    if (prefix.empty())
        prefix = "item";
    // Each prefix has its own counter. "%03d" pads to three digits, so 1 gives "001", and 1000
    // gives "1000", which still ends in three digits.
    int& counter = counters_[prefix];
    for (;;) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", ++counter);
        std::string id = prefix + digits;
        // findItem also matches unique names, so a number is skipped when it is used as an
        // identity or as a unique name.
        if (!findItem(id))
            return id;
    }
}

std::string Scene::makeUniqueName(const std::string& name, const Item* self) const
{
    // self is left out, so an item renamed to its own unique name keeps that name.
    auto taken = [&](const std::string& candidate) {
        for (const auto& it : items_) {
            if (it.get() != self && it->uniqueName() == candidate)
                return true;
        }
        return false;
    };
    std::string candidate = name;
    // The first free name wins. For example, with "Box" and "Box (2)" taken, "Box" becomes "Box
    // (3)".
    for (int n = 2; taken(candidate); ++n)
        candidate = name + " (" + std::to_string(n) + ")";
    return candidate;
}

Ref<Item> Scene::newItem(int type, const std::string& identity)
{
    if (!host_)
        return {};
    ItemTypeRegistry& types = host_->itemTypes();
    ItemType* itemType = types.type(type);
    if (!itemType)
        return {};
    std::string id = identity;
    if (id.empty())
        id = makeIdentity(type);
    else if (!validIdentity(id) || findItem(id))
        return {};

    Ref<Item> item(new Item(this, type, id));
    // channelsOf has already prepared the type chain and removed shadowed names.
    for (ChannelDef& def : types.channelsOf(type))
        item->channels_.emplace_back(std::move(def));
    item->name_ = itemType->name();
    // A new item is named after its type, made unique in the scene.
    item->uniqueName_ = makeUniqueName(item->name_, nullptr);
    // Object channels are filled before the package's newInstance runs, so the instance finds them
    // set.
    makeObjectValues(*item);
    items_.push_back(item);

    // Like packageOf, the nearest package up the type chain makes the instance.
    for (ItemType* t = itemType; t; t = types.type(t->superCode())) {
        if (t->package()) {
            item->instance_ = t->package()->newInstance(*item);
            break;
        }
    }
    // The host is told only if the item is still in the scene after newInstance.
    if (item->scene_ == this)
        host_->notifyItemAdded(*this, *item);
    return item;
}

void Scene::makeObjectValues(Item& item)
{
    if (!host_)
        return;
    for (Channel& c : item.channels_) {
        // Only object channels that have no object in the setup layer are filled. Calling this
        // again, as addChannel does, fills only the new ones.
        if (c.def().type != ChannelType::Object || c.read(ChannelLayer::Setup, 0.0).object())
            continue;
        if (Ref<RefObject> value = host_->valueTypes().make(storageTypeOf(c.def())))
            c.write(ChannelLayer::Setup, 0.0, Value::object(value));
    }
}

Ref<Item> Scene::duplicateItem(Item& source)
{
    if (!host_ || source.scene_ != this)
        return {};
    // The extra reference keeps the source alive while packages and listeners run during this
    // call.
    Ref<Item> keepSource(&source);
    ItemTypeRegistry& types = host_->itemTypes();
    if (!types.type(source.type()))
        return {};

    Ref<Item> item(new Item(this, source.type(), makeIdentity(source.type())));
    // The channels are copied as they are. The object values are then replaced with copies, so the
    // duplicate does not share objects of known value types with the source.
    item->channels_ = source.channels_;
    for (Channel& c : item->channels_) {
        if (c.def().type != ChannelType::Object)
            continue;
        // Read before the setup write. The edit layer is written only when the source had an edit
        // value, so a channel without one still has none.
        const bool edited = c.hasEditValue();
        c.write(ChannelLayer::Setup, 0.0,
            copyObjectValue(host_->valueTypes(), c.def(), c.read(ChannelLayer::Setup, 0.0)));
        if (edited)
            c.write(ChannelLayer::Edit, 0.0,
                copyObjectValue(host_->valueTypes(), c.def(), c.read(ChannelLayer::Edit, 0.0)));
    }
    item->name_ = source.name_;
    item->uniqueName_ = makeUniqueName(item->name_, nullptr);
    items_.push_back(item);

    ItemGraph* parents = graph("parent");
    // at becomes the source's position in its parent's reverse list, and the copy asks for at + 1.
    // For example, if the source is at 1, the copy goes to 2.
    if (Item* parent = parents ? parents->forward(source, 0) : nullptr) {
        int at = 0;
        while (at < parents->reverseCount(*parent) && parents->reverse(*parent, at) != &source)
            ++at;
        parents->setLink(*item, 0, *parent, at + 1);
    }
    if (ItemPackage* package = packageOf(types, item->type()))
        item->instance_ = package->newInstance(*item);
    if (item->scene_ == this)
        host_->notifyItemAdded(*this, *item);
    // A listener may have removed the copy during the notice, and then null is returned.
    return item->scene_ == this ? item : Ref<Item>();
}

ZtResult Scene::removeItem(Item& item)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    // The reference keeps the item alive after it is erased from items_, until this call returns.
    Ref<Item> keep(&item);
    if (host_)
        host_->notifyItemRemoving(*this, item);
    // Listeners run before anything is detached and may remove the item themselves.
    if (item.scene_ != this)
        return ZT_OK; // a listener removed it already
    for (auto& [name, graph] : graphs_) {
        (void)name;
        graph->removeItem(item);
    }
    // Links are dropped whether the item drives the channel or is driven by it.
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                     [&](const ChannelLink& l) { return l.driver == &item || l.driven == &item; }),
        links_.end());
    if (host_)
        host_->selection().dropItem(item);
    items_.erase(std::find(items_.begin(), items_.end(), keep));
    // scene_ is cleared before instanceDropped runs, so the package sees an item outside the
    // scene.
    item.scene_ = nullptr;
    // The instance is moved out and the member emptied before the package gets it.
    Ref<RefObject> instance = std::move(item.instance_);
    item.instance_.reset();
    if (ItemPackage* package = instance && host_ ? packageOf(host_->itemTypes(), item.type()) : nullptr)
        package->instanceDropped(item, instance);
    return ZT_OK;
}

ZtResult Scene::setItemName(Item& item, const std::string& name)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    item.name_ = name;
    // The item itself is left out of the check. For example, if "Box (2)" is renamed "Box" while
    // another item is "Box", it becomes "Box (2)" again.
    item.uniqueName_ = makeUniqueName(name, &item);
    return ZT_OK;
}

ZtResult Scene::restoreItemName(Item& item, const std::string& name, const std::string& uniqueName)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    item.name_ = name;
    // A saved unique name is kept when no other item holds it. When it is empty or taken, a new
    // one is made from name.
    const bool free = !uniqueName.empty() && std::none_of(items_.begin(), items_.end(), [&](const Ref<Item>& other) {
        return other.get() != &item && other->uniqueName() == uniqueName;
    });
    item.uniqueName_ = free ? uniqueName : makeUniqueName(name, &item);
    return ZT_OK;
}

Item* Scene::item(int index) const
{
    if (index < 0 || index >= itemCount())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int Scene::itemCount(int type) const
{
    if (!host_)
        return 0;
    int n = 0;
    for (const auto& it : items_)
        n += host_->itemTypes().isA(it->type(), type) ? 1 : 0;
    return n;
}

Item* Scene::itemOfType(int type, int index) const
{
    if (!host_ || index < 0)
        return nullptr;
    for (const auto& it : items_) {
        // index is reduced only on matches, so the item returned is the index-th match in scene
        // order.
        if (host_->itemTypes().isA(it->type(), type) && index-- == 0)
            return it.get();
    }
    return nullptr;
}

Item* Scene::findItem(const std::string& text) const
{
    // All identities are searched before any unique name, so an identity wins over a unique name
    // that equals it.
    if (text.empty())
        return nullptr;
    for (const auto& it : items_) {
        if (it->identity() == text)
            return it.get();
    }
    for (const auto& it : items_) {
        if (it->uniqueName() == text)
            return it.get();
    }
    return nullptr;
}

ItemGraph* Scene::graph(const std::string& name)
{
    auto it = graphs_.find(name);
    return it == graphs_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Scene::graphNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : graphs_)
        names.push_back(entry.first);
    return names;
}

ItemGraph& Scene::addGraph(const std::string& name, bool hierarchy)
{
    // An existing graph is returned as it is, and the hierarchy argument is then ignored.
    auto& slot = graphs_[name];
    if (!slot)
        slot = std::make_unique<ItemGraph>(*this, name, hierarchy);
    return *slot;
}

int Scene::addChannel(Item& item, ChannelDef def, bool* created)
{
    if (created)
        *created = false;
    if (item.scene_ != this || def.name.empty())
        return -1;
    // A name already present returns its index with *created left false, and the given definition
    // is not used.
    int index = item.channelIndex(def.name);
    if (index >= 0)
        return index;
    item.channels_.emplace_back(std::move(def));
    // Fills the new channel when it is an object channel.
    makeObjectValues(item);
    if (created)
        *created = true;
    return item.channelCount() - 1;
}

ZtResult Scene::readChannel(const Item& item, int channel, ChannelLayer layer, double time, Value& out) const
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    const Channel* c = item.channel(channel);
    if (!c)
        return ZTRC_NOTFOUND;
    out = c->read(layer, time);
    return ZT_OK;
}

ZtResult Scene::writeChannel(Item& item, int channel, const std::string& action, double time, const Value& value,
    std::string* why)
{
    if (item.scene_ != this)
        return refuse(why, ZTRC_INVALIDARG, item.identity() + " is no item of this scene");
    Channel* c = item.editChannel(channel);
    if (!c)
        return refuse(why, ZTRC_NOTFOUND, item.identity() + " has no channel #" + std::to_string(channel));
    // The action name chooses the layer. The checks that follow cover every channel this one
    // drives.
    const ChannelLayer layer = channelLayerOf(action);
    // Checked before anything changes, so that a refused write changes no channel.
    if (!takesValue(item, channel, layer, time, value, why) || !c->write(layer, time, value))
        return ZTRC_INVALIDARG;
    // Keeps the item alive while listeners run and the value is passed on.
    Ref<Item> keep(&item);
    if (host_)
        host_->notifyChannelValue(*this, action, item, channel);

    // Pass the value on to the driven channels; a channel already on the way is skipped.
    propagating_.emplace_back(&item, channel);
    // propagating_ holds the (item, channel) pairs being written, from the outer call to the inner
    // one. The driven links are copied because nested writes notify the host, whose listeners may
    // change links_.
    std::vector<ChannelLink> driven;
    for (const ChannelLink& l : links_) {
        if (l.driver == &item && l.driverChannel == channel)
            driven.push_back(l);
    }
    for (const ChannelLink& l : driven) {
        // A pair already on the stack is skipped, so a value is not written twice along one path.
        bool onTheWay = std::find(propagating_.begin(), propagating_.end(),
                            std::make_pair(static_cast<const Item*>(l.driven), l.drivenChannel))
            != propagating_.end();
        // The nested result is not checked. takesValue has already tested every driven channel.
        if (!onTheWay && l.driven->scene_ == this)
            writeChannel(*l.driven, l.drivenChannel, action, time, value);
    }
    // Popped after all driven channels are written. No return comes between push and pop, so the
    // stack stays balanced.
    propagating_.pop_back();
    return ZT_OK;
}

bool Scene::takesValue(const Item& item, int channel, ChannelLayer layer, double time, const Value& value,
    std::string* why, bool driven) const
{
    const Channel* c = item.channel(channel);
    // The key time is checked only for animated channels outside the setup layer, since only those
    // writes store a key.
    std::string refusal = refusalOf(item, channel, c && layer != ChannelLayer::Setup && c->isAnimated(), time, value);
    if (!refusal.empty()) {
        // A driven refusal names where it applies. For example, it reads "the driven channel
        // box001 size ... at time 0.5".
        if (driven)
            refusal = "the driven channel " + refusal
                + (layer == ChannelLayer::Setup ? " in the setup action" : " at time " + Value::real(time).text());
        refuse(why, ZTRC_INVALIDARG, std::move(refusal));
        return false;
    }
    // Links make no loops (checkLinkShape refuses them), so this ends.
    for (const ChannelLink& l : links_) {
        // Recurses down every link from this channel, so a refusal anywhere along the chain
        // refuses the whole write.
        if (l.driver == &item && l.driverChannel == channel && l.driven->scene_ == this
            && !takesValue(*l.driven, l.drivenChannel, layer, time, value, why, true))
            return false;
    }
    return true;
}

ZtResult Scene::setChannelKey(Item& item, int channel, double time, const Value& value, std::string* why)
{
    if (item.scene_ != this)
        return refuse(why, ZTRC_INVALIDARG, item.identity() + " is no item of this scene");
    Channel* c = item.editChannel(channel);
    if (!c)
        return refuse(why, ZTRC_NOTFOUND, item.identity() + " has no channel #" + std::to_string(channel));
    // A key is always checked as keyed. Unlike writeChannel, setChannelKey does not pass the value
    // to driven channels.
    std::string refusal = refusalOf(item, channel, true, time, value);
    if (!refusal.empty())
        return refuse(why, ZTRC_INVALIDARG, std::move(refusal));
    c->setKey(time, value); // converts, as refusalOf found it does
    if (host_)
        host_->notifyChannelValue(*this, "edit", item, channel);
    return ZT_OK;
}

bool Scene::reaches(const Item* from, int fromChannel, const Item* to, int toChannel) const
{
    // A channel reaches itself, and otherwise reaches whatever its links reach, searched depth
    // first.
    if (from == to && fromChannel == toChannel)
        return true;
    for (const ChannelLink& l : links_) {
        if (l.driver == from && l.driverChannel == fromChannel
            && reaches(l.driven, l.drivenChannel, to, toChannel))
            return true;
    }
    return false;
}

ZtResult Scene::checkLinkShape(const Item& driver, int driverChannel, const Item& driven, int drivenChannel,
    std::string* why) const
{
    if (driver.scene_ != this || driven.scene_ != this)
        return refuse(why, ZTRC_INVALIDARG, "the channels are not both in this scene");
    const Channel* a = driver.channel(driverChannel);
    const Channel* b = driven.channel(drivenChannel);
    if (!a || !b)
        return refuse(why, ZTRC_NOTFOUND,
            a ? driven.identity() + " has no channel #" + std::to_string(drivenChannel)
              : driver.identity() + " has no channel #" + std::to_string(driverChannel));
    const std::string from = channelName(driver, driverChannel);
    const std::string to = channelName(driven, drivenChannel);
    // Storage kinds must match, with integer and float mixed freely. For example, a string channel
    // cannot drive a float channel.
    if (!compatible(channelStorage(a->def().type), channelStorage(b->def().type)))
        return refuse(why, ZTRC_INVALIDARG, "the kinds do not match: " + from + " is " + channelTypeName(a->def().type)
            + ", " + to + " is " + channelTypeName(b->def().type));
    if (&driver == &driven && driverChannel == drivenChannel)
        return refuse(why, ZTRC_INVALIDARG, from + " cannot drive itself");
    if (channelsLinked(driver, driverChannel, driven, drivenChannel))
        return refuse(why, ZTRC_INVALIDARG, from + " drives " + to + " already");
    // If the driven channel already reaches the driver, the new link closes a loop. For example,
    // with A driving B, linking B to A is refused.
    if (reaches(&driven, drivenChannel, &driver, driverChannel))
        return refuse(why, ZTRC_INVALIDARG, "the link would make a loop: " + to + " drives " + from + " already");
    return ZT_OK;
}

ZtResult Scene::checkLink(const Item& driver, int driverChannel, const Item& driven, int drivenChannel,
    std::string* why) const
{
    const ZtResult refused = checkLinkShape(driver, driverChannel, driven, drivenChannel, why);
    if (ZtFailed(refused))
        return refused;
    // The link writes the driver's value into the driven channel at once (see
    // linkChannels): the write must be one the driven channel and those it drives take.
    // The new link itself is no part of what the driven channel drives (no loop).
    std::string refusal;
    // The driver's edit value at time 0 is tried against the driven channel and every channel
    // below it.
    if (!takesValue(driven, drivenChannel, ChannelLayer::Edit, 0.0,
            driver.channel(driverChannel)->read(ChannelLayer::Edit, 0.0), &refusal, false))
        return refuse(why, ZTRC_INVALIDARG, "the link writes the value of " + channelName(driver, driverChannel)
            + " at time 0 into " + channelName(driven, drivenChannel) + ": " + refusal);
    return ZT_OK;
}

ZtResult Scene::linkChannels(Item& driver, int driverChannel, Item& driven, int drivenChannel, std::string* why)
{
    const ZtResult refused = checkLink(driver, driverChannel, driven, drivenChannel, why);
    if (ZtFailed(refused))
        return refused;
    // The link is stored before the write, and the write then passes the value on through the
    // driven channel's own links.
    links_.push_back({&driver, driverChannel, &driven, drivenChannel});
    // checkLink found that the driven channel and every channel it drives take this
    // value, so the write is not refused.
    writeChannel(driven, drivenChannel, "edit", 0.0, driver.channel(driverChannel)->read(ChannelLayer::Edit, 0.0));
    return ZT_OK;
}

ZtResult Scene::restoreLink(Item& driver, int driverChannel, Item& driven, int drivenChannel, std::string* why)
{
    // Only the shape is checked and nothing is written, so the driven channel keeps its current
    // value.
    const ZtResult refused = checkLinkShape(driver, driverChannel, driven, drivenChannel, why);
    if (ZtFailed(refused))
        return refused;
    links_.push_back({&driver, driverChannel, &driven, drivenChannel});
    return ZT_OK;
}

ZtResult Scene::unlinkChannels(const Item& driver, int driverChannel, const Item& driven, int drivenChannel)
{
    auto it = std::find_if(links_.begin(), links_.end(), [&](const ChannelLink& l) {
        return l.driver == &driver && l.driverChannel == driverChannel && l.driven == &driven
            && l.drivenChannel == drivenChannel;
    });
    // Exactly the given driver and driven pair must exist. One matching link is removed.
    if (it == links_.end())
        return ZTRC_NOTFOUND;
    links_.erase(it);
    return ZT_OK;
}

bool Scene::channelsLinked(const Item& driver, int driverChannel, const Item& driven, int drivenChannel) const
{
    return std::any_of(links_.begin(), links_.end(), [&](const ChannelLink& l) {
        return l.driver == &driver && l.driverChannel == driverChannel && l.driven == &driven
            && l.drivenChannel == drivenChannel;
    });
}

void Scene::clear()
{
    // items_ is emptied before any callback runs, so lookups made during the callbacks find an
    // empty scene.
    std::vector<Ref<Item>> items = std::move(items_);
    items_.clear();
    links_.clear();
    resetGraphs();
    // Every item leaves first, so that a package letting an instance go finds no item
    // of this scene to remove.
    for (auto& it : items) {
        if (host_)
            host_->selection().dropItem(*it);
        it->scene_ = nullptr;
    }
    std::vector<Ref<RefObject>> instances;
    for (auto& it : items) {
        // Every instance stays alive in this vector until clear returns, even after its package
        // has received it.
        instances.push_back(std::move(it->instance_));
        it->instance_.reset();
        // The package is found from the item's type chain. Items without an instance, or a scene
        // without a host, skip this call.
        if (ItemPackage* package = instances.back() && host_ ? packageOf(host_->itemTypes(), it->type()) : nullptr)
            package->instanceDropped(*it, instances.back());
    }
}

} // namespace zolt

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
    ObjectValueType* type = from ? types.find(storageTypeOf(def)) : nullptr;
    if (!type)
        return value;
    Ref<RefObject> to = type->make();
    if (!to)
        return value;
    type->copy(*to, *from);
    return Value::object(to);
}

} // namespace

Scene::Scene(Host& host) : host_(&host)
{
    resetGraphs();
}

Scene::~Scene()
{
    clear();
}

void Scene::resetGraphs()
{
    graphs_.clear();
    addGraph("parent", true);
    addGraph("source");
    addGraph("reference");
    addGraph("itemGroups");
}

bool Scene::validIdentity(const std::string& id)
{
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
        for (char c : t->name()) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                prefix += c;
        }
    }
    if (prefix.empty())
        prefix = "item";
    int& counter = counters_[prefix];
    for (;;) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", ++counter);
        std::string id = prefix + digits;
        if (!findItem(id))
            return id;
    }
}

std::string Scene::makeUniqueName(const std::string& name, const Item* self) const
{
    auto taken = [&](const std::string& candidate) {
        for (const auto& it : items_) {
            if (it.get() != self && it->uniqueName() == candidate)
                return true;
        }
        return false;
    };
    std::string candidate = name;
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
    for (ChannelDef& def : types.channelsOf(type))
        item->channels_.emplace_back(std::move(def));
    item->name_ = itemType->name();
    item->uniqueName_ = makeUniqueName(item->name_, nullptr);
    makeObjectValues(*item);
    items_.push_back(item);

    for (ItemType* t = itemType; t; t = types.type(t->superCode())) {
        if (t->package()) {
            item->instance_ = t->package()->newInstance(*item);
            break;
        }
    }
    if (item->scene_ == this)
        host_->notifyItemAdded(*this, *item);
    return item;
}

void Scene::makeObjectValues(Item& item)
{
    if (!host_)
        return;
    for (Channel& c : item.channels_) {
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
    Ref<Item> keepSource(&source);
    ItemTypeRegistry& types = host_->itemTypes();
    if (!types.type(source.type()))
        return {};

    Ref<Item> item(new Item(this, source.type(), makeIdentity(source.type())));
    item->channels_ = source.channels_;
    for (Channel& c : item->channels_) {
        if (c.def().type != ChannelType::Object)
            continue;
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
    return item->scene_ == this ? item : Ref<Item>();
}

ZtResult Scene::removeItem(Item& item)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    Ref<Item> keep(&item);
    if (host_)
        host_->notifyItemRemoving(*this, item);
    if (item.scene_ != this)
        return ZT_OK; // a listener removed it already
    for (auto& [name, graph] : graphs_) {
        (void)name;
        graph->removeItem(item);
    }
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                     [&](const ChannelLink& l) { return l.driver == &item || l.driven == &item; }),
        links_.end());
    if (host_)
        host_->selection().dropItem(item);
    items_.erase(std::find(items_.begin(), items_.end(), keep));
    item.scene_ = nullptr;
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
    item.uniqueName_ = makeUniqueName(name, &item);
    return ZT_OK;
}

ZtResult Scene::restoreItemName(Item& item, const std::string& name, const std::string& uniqueName)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    item.name_ = name;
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
        if (host_->itemTypes().isA(it->type(), type) && index-- == 0)
            return it.get();
    }
    return nullptr;
}

Item* Scene::findItem(const std::string& text) const
{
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
    int index = item.channelIndex(def.name);
    if (index >= 0)
        return index;
    item.channels_.emplace_back(std::move(def));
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

ZtResult Scene::writeChannel(Item& item, int channel, const std::string& action, double time, const Value& value)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    Channel* c = item.editChannel(channel);
    if (!c)
        return ZTRC_NOTFOUND;
    const ChannelLayer layer = channelLayerOf(action);
    // Checked before anything changes, so that a refused write changes no channel.
    if (!takesValue(item, channel, layer, time, value) || !c->write(layer, time, value))
        return ZTRC_INVALIDARG;
    Ref<Item> keep(&item);
    if (host_)
        host_->notifyChannelValue(*this, action, item, channel);

    // Pass the value on to the driven channels; a channel already on the way is skipped.
    propagating_.emplace_back(&item, channel);
    std::vector<ChannelLink> driven;
    for (const ChannelLink& l : links_) {
        if (l.driver == &item && l.driverChannel == channel)
            driven.push_back(l);
    }
    for (const ChannelLink& l : driven) {
        bool onTheWay = std::find(propagating_.begin(), propagating_.end(),
                            std::make_pair(static_cast<const Item*>(l.driven), l.drivenChannel))
            != propagating_.end();
        if (!onTheWay && l.driven->scene_ == this)
            writeChannel(*l.driven, l.drivenChannel, action, time, value);
    }
    propagating_.pop_back();
    return ZT_OK;
}

bool Scene::takesValue(const Item& item, int channel, ChannelLayer layer, double time, const Value& value) const
{
    const Channel* c = item.channel(channel);
    Value stored;
    if (!c || !c->convert(value, stored) || !SceneFile::holdsValue(stored))
        return false;
    if (layer != ChannelLayer::Setup && c->isAnimated() && !std::isfinite(time))
        return false;
    // Links make no loops (linkChannels refuses them), so this ends.
    for (const ChannelLink& l : links_) {
        if (l.driver == &item && l.driverChannel == channel && l.driven->scene_ == this
            && !takesValue(*l.driven, l.drivenChannel, layer, time, value))
            return false;
    }
    return true;
}

ZtResult Scene::setChannelKey(Item& item, int channel, double time, const Value& value)
{
    if (item.scene_ != this)
        return ZTRC_INVALIDARG;
    Channel* c = item.editChannel(channel);
    if (!c)
        return ZTRC_NOTFOUND;
    Value stored;
    if (!std::isfinite(time) || !c->convert(value, stored) || !SceneFile::holdsValue(stored))
        return ZTRC_INVALIDARG;
    // A key changes what the channel holds at time 0, which each link from it passes on when
    // the scene loads (see checkLink): the channels it drives must take that value, or the
    // scene would no longer load back. Tried on a copy, so that a refused key changes nothing.
    Channel keyed(*c);
    if (!keyed.setKey(time, stored))
        return ZTRC_INVALIDARG;
    if (!takesValue(item, channel, ChannelLayer::Edit, 0.0, keyed.read(ChannelLayer::Edit, 0.0)))
        return ZTRC_INVALIDARG;
    *c = std::move(keyed);
    if (host_)
        host_->notifyChannelValue(*this, "edit", item, channel);
    return ZT_OK;
}

bool Scene::reaches(const Item* from, int fromChannel, const Item* to, int toChannel) const
{
    if (from == to && fromChannel == toChannel)
        return true;
    for (const ChannelLink& l : links_) {
        if (l.driver == from && l.driverChannel == fromChannel
            && reaches(l.driven, l.drivenChannel, to, toChannel))
            return true;
    }
    return false;
}

ZtResult Scene::checkLink(const Item& driver, int driverChannel, const Item& driven, int drivenChannel) const
{
    if (driver.scene_ != this || driven.scene_ != this)
        return ZTRC_INVALIDARG;
    const Channel* a = driver.channel(driverChannel);
    const Channel* b = driven.channel(drivenChannel);
    if (!a || !b)
        return ZTRC_NOTFOUND;
    if (!compatible(channelStorage(a->def().type), channelStorage(b->def().type)))
        return ZTRC_INVALIDARG;
    if (channelsLinked(driver, driverChannel, driven, drivenChannel)
        || reaches(&driven, drivenChannel, &driver, driverChannel))
        return ZTRC_INVALIDARG;
    // The link writes the driver's value into the driven channel at once (see
    // linkChannels): the write must be one the driven channel and those it drives take.
    // The new link itself is no part of what the driven channel drives (no loop).
    if (!takesValue(driven, drivenChannel, ChannelLayer::Edit, 0.0, a->read(ChannelLayer::Edit, 0.0)))
        return ZTRC_INVALIDARG;
    return ZT_OK;
}

ZtResult Scene::linkChannels(Item& driver, int driverChannel, Item& driven, int drivenChannel)
{
    const ZtResult refused = checkLink(driver, driverChannel, driven, drivenChannel);
    if (ZtFailed(refused))
        return refused;
    links_.push_back({&driver, driverChannel, &driven, drivenChannel});
    const ZtResult rc =
        writeChannel(driven, drivenChannel, "edit", 0.0, driver.channel(driverChannel)->read(ChannelLayer::Edit, 0.0));
    if (ZtFailed(rc))
        links_.pop_back();
    return rc;
}

ZtResult Scene::unlinkChannels(const Item& driver, int driverChannel, const Item& driven, int drivenChannel)
{
    auto it = std::find_if(links_.begin(), links_.end(), [&](const ChannelLink& l) {
        return l.driver == &driver && l.driverChannel == driverChannel && l.driven == &driven
            && l.drivenChannel == drivenChannel;
    });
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
        instances.push_back(std::move(it->instance_));
        it->instance_.reset();
        if (ItemPackage* package = instances.back() && host_ ? packageOf(host_->itemTypes(), it->type()) : nullptr)
            package->instanceDropped(*it, instances.back());
    }
}

} // namespace zolt

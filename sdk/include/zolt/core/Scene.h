#pragma once
// A scene: its items, item graphs and channel links. Every change of items and
// channel values goes through the scene so that links follow and listeners hear.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Channel.h"
#include "zolt/core/Item.h"
#include "zolt/core/ItemGraph.h"

namespace zolt {

class Host;

// A link that makes a driven channel follow its driver.
struct ChannelLink {
    Item* driver;
    int driverChannel;
    Item* driven;
    int drivenChannel;
};

class Scene : public RefObject {
public:
    // Made by Host::newScene; the standard graphs "parent" (a hierarchy), "source",
    // "reference" and "itemGroups" exist from the start.
    explicit Scene(Host& host);
    ~Scene() override;

    // The host, null once the host is gone.
    Host* host() const { return host_; }

    // Makes an item of a type with its channels and package instance, then tells the
    // listeners. The identity is generated from the type name unless one is given;
    // a given identity must be valid and unused. Null when that fails or the type is
    // unknown.
    Ref<Item> newItem(int type, const std::string& identity = "");
    // Tells the listeners, then removes the item with its graph links, channel links
    // and selection packets; the item's instance is released.
    ZtResult removeItem(Item& item);
    // Duplicates an item as a user does: a new item of its type with a copy of every
    // channel definition (user channels included) and value (object values copied
    // through their value type), the same name made unique and the same parent, placed
    // right after the source among its siblings; the package instance is made and
    // initialised, and only then do listeners hear of the new item. Null when the item
    // belongs to another scene or cannot be made.
    Ref<Item> duplicateItem(Item& source);
    // Renames an item and makes its unique name.
    ZtResult setItemName(Item& item, const std::string& name);
    // Renames an item keeping a unique name it had before (a loaded item's) when no
    // other item has that one; otherwise as setItemName.
    ZtResult restoreItemName(Item& item, const std::string& name, const std::string& uniqueName);

    int itemCount() const { return static_cast<int>(items_.size()); }
    Item* item(int index) const;
    // Number of items of a type or of its sub-types, and the i-th of them.
    int itemCount(int type) const;
    Item* itemOfType(int type, int index) const;
    // The item with this identity, else the one with this unique name, else null.
    Item* findItem(const std::string& identityOrUniqueName) const;

    // A graph by name, null when the scene has none of that name.
    ItemGraph* graph(const std::string& name);
    // The names of the scene's graphs, in name order.
    std::vector<std::string> graphNames() const;
    // Adds a graph (an existing one is returned as it is).
    ItemGraph& addGraph(const std::string& name, bool hierarchy = false);

    // Adds a channel to one item; an existing channel of that name, and its value, stay
    // untouched. Answers the channel's index (-1 for an item of another scene);
    // created tells whether it is new.
    int addChannel(Item& item, ChannelDef def, bool* created = nullptr);
    // Reads a channel value; ZTRC_NOTFOUND when the item has no such channel.
    ZtResult readChannel(const Item& item, int channel, ChannelLayer layer, double time, Value& out) const;
    // Writes a channel value in an action, tells the listeners, and passes the value on
    // to the channels it drives. A missing channel is not written (ZTRC_NOTFOUND). A
    // write is refused whole (ZTRC_INVALIDARG, no channel changed, the reason in *why
    // when given) when the channel or any channel it drives through links would not take
    // the value: a value of the wrong kind, one no scene file holds (a text with a zero
    // byte), or a key of an animated channel at a time that is not finite (no scene file
    // holds such a key).
    ZtResult writeChannel(Item& item, int channel, const std::string& action, double time, const Value& value,
        std::string* why = nullptr);
    // Sets an animation key (the channel is animated from then on); listeners hear "edit".
    // The key is the channel's own: it is not passed on through links. A time that is
    // not finite and a value the channel does not take or no scene file holds are refused
    // (ZTRC_INVALIDARG), as above.
    ZtResult setChannelKey(Item& item, int channel, double time, const Value& value, std::string* why = nullptr);

    // Channel links. A link passes the driver's writes on to the driven channel as they
    // happen, and the driver's edit value at time 0 once when it is made; between writes
    // the driven channel holds values and keys of its own, like any channel. A scene file
    // holds every channel's values and keys and the links, and the loader restores them
    // as they are and remakes the links without writing through them (restoreLink), so
    // a scene loads back with exactly the values, keys and links it was saved with.
    //
    // Links two channels: the driven one takes the driver's edit value at time 0 at once
    // (a keyed driven channel gets a key at time 0) and follows every later write of it.
    // Refused as checkLink says, with nothing changed.
    ZtResult linkChannels(Item& driver, int driverChannel, Item& driven, int drivenChannel, std::string* why = nullptr);
    // Remakes a link as a scene file holds it: the driven channel keeps what it holds.
    // Refused, with nothing changed, for what can be no link at all (checkLinkShape).
    ZtResult restoreLink(Item& driver, int driverChannel, Item& driven, int drivenChannel, std::string* why = nullptr);
    // Whether linkChannels would make this link (ZT_OK) or why not (in *why when given):
    // what checkLinkShape refuses, or a driver's edit value at time 0 that the driven
    // channel or a channel it drives would not take (ZTRC_INVALIDARG: a float no integer
    // holds).
    ZtResult checkLink(const Item& driver, int driverChannel, const Item& driven, int drivenChannel,
        std::string* why = nullptr) const;
    ZtResult unlinkChannels(const Item& driver, int driverChannel, const Item& driven, int drivenChannel);
    bool channelsLinked(const Item& driver, int driverChannel, const Item& driven, int drivenChannel) const;
    const std::vector<ChannelLink>& channelLinks() const { return links_; }

    // Marks an item modifier by name for a new evaluation; the evaluation takes them.
    void invalidateModifier(const std::string& name) { invalidated_.insert(name); }
    std::set<std::string> takeInvalidatedModifiers() { return std::exchange(invalidated_, {}); }

    // A scene being loaded: listeners hear nothing of it, and packages attach
    // instances to its items without making items of their own (the file has them).
    bool loading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }

    // Drops every item without telling listeners (the scene is being closed).
    void clear();
    // Forgets the host (it is going away).
    void detachHost() { host_ = nullptr; }

    // Whether a text can be an item identity: no blanks, quotes, braces, colons or
    // backslashes, and ending in three digits.
    static bool validIdentity(const std::string& identity);

private:
    std::string makeIdentity(int type);
    std::string makeUniqueName(const std::string& name, const Item* self) const;
    bool reaches(const Item* from, int fromChannel, const Item* to, int toChannel) const;
    // Whether the two channels can be linked at all (ZT_OK) or why not: a channel missing
    // (ZTRC_NOTFOUND); an item of another scene, kinds that do not convert, the same
    // channel, an existing link or a loop (ZTRC_INVALIDARG).
    ZtResult checkLinkShape(const Item& driver, int driverChannel, const Item& driven, int drivenChannel,
        std::string* why) const;
    // Whether the channel and every channel it drives would store the value (see
    // writeChannel); else false, with the reason in *why when given.
    // A driven channel's reason names it as one, with the time of the write.
    bool takesValue(const Item& item, int channel, ChannelLayer layer, double time, const Value& value,
        std::string* why, bool driven = false) const;
    void resetGraphs();
    // Gives the item's object channels that hold no object a value of their type.
    void makeObjectValues(Item& item);

    Host* host_;
    std::vector<Ref<Item>> items_;
    std::map<std::string, std::unique_ptr<ItemGraph>> graphs_;
    std::vector<ChannelLink> links_;
    std::map<std::string, int> counters_;
    std::vector<std::pair<const Item*, int>> propagating_;
    std::set<std::string> invalidated_;
    bool loading_ = false;
};

} // namespace zolt

#pragma once
// The host's selection: packets of several selection types ("item", "channel",
// "vmap", "cinema") in the order they were selected, and the current time.

#include <map>
#include <string>
#include <vector>

#include "zolt/core/RefObject.h"

namespace zolt {

class Item;

// One selected element: an item, a channel of an item, or a named element (a vertex
// map, a cinema element).
class SelectionPacket : public RefObject {
public:
    SelectionPacket(Ref<Item> item, int channel, std::string name)
        : item_(std::move(item)), channel_(channel), name_(std::move(name)) {}

    Item* item() const { return item_.get(); }
    int channel() const { return channel_; }
    const std::string& name() const { return name_; }
    // Whether two packets name the same element.
    bool same(const SelectionPacket& o) const
    {
        return item_ == o.item_ && channel_ == o.channel_ && name_ == o.name_;
    }

private:
    Ref<Item> item_;
    int channel_;
    std::string name_;
};

class Selection {
public:
    // Codes of the selection types; 0 is no type.
    static constexpr unsigned ItemType = 0x4954454Du;    // 'ITEM'
    static constexpr unsigned ChannelType = 0x4348414Eu; // 'CHAN'
    static constexpr unsigned VMapType = 0x564D4150u;    // 'VMAP'
    static constexpr unsigned CinemaType = 0x43494E45u;  // 'CINE'

    // Code of a selection type name ("item", "channel", "vmap", "cinema"), 0 otherwise.
    static unsigned lookupType(const std::string& name);

    // Selects a packet as the most recent of its type; an equal packet already
    // selected moves to the end. Unknown types or empty packets are refused.
    bool select(unsigned type, Ref<SelectionPacket> packet);
    // Deselect one packet (the one equal to the given one; false when none was
    // selected), or every packet of a type. The packets they drop stay alive until the
    // next call that drops packets, so that a caller may select one again right away
    // (take the recent packet, clear, select it).
    bool deselect(unsigned type, const SelectionPacket& packet);
    void clear(unsigned type);

    int count(unsigned type) const;
    // The packet selected last, null when none.
    SelectionPacket* recent(unsigned type) const;
    // The packet after prev in selection order (the first for null), null at the end.
    SelectionPacket* scan(unsigned type, const SelectionPacket* prev) const;
    SelectionPacket* at(unsigned type, int index) const;

    // Drops every packet that refers to the item.
    void dropItem(const Item& item);

    double time() const { return time_; }
    void setTime(double t) { time_ = t; }

private:
    void release(std::vector<Ref<SelectionPacket>> dropped);

    std::map<unsigned, std::vector<Ref<SelectionPacket>>> packets_;
    std::vector<Ref<SelectionPacket>> released_;
    double time_ = 0.0;
};

} // namespace zolt

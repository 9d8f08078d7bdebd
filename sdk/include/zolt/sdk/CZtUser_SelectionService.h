#pragma once
// The selection service and the packet translations that turn selection packets into
// items, channels and vertex-map names and back. A packet is an opaque pointer, valid
// while it is selected or while the translation that made it lives; a packet that
// Clear or Deselect dropped stays valid until the next Clear or Deselect, so that the
// most recent packet can be selected again after a Clear. While a scene is current,
// the "cinema" selection holds one packet: the current scene.

#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Selection.h"
#include "zolt/sdk/CZtUser_Item.h"

class CZtLoc_VMapPacketTranslation;
class CZtUser_ItemPacketTranslation;

class CZtLoc_SelectionService {
public:
    virtual ~CZtLoc_SelectionService() = default;
    // Whether a host is there.
    bool test() const;

    // The code of a selection type ("item", "channel", "vmap", "cinema"); 0 for others.
    unsigned LookupType(const char* name) const;
    // Selects a packet as the most recent of its type.
    ZtResult Select(unsigned type, void* packet);
    ZtResult Deselect(unsigned type, void* packet);
    ZtResult Clear(unsigned type);
    // Number of selected packets of a type.
    int Count(unsigned type) const;
    // The packet selected last, null when none.
    void* Recent(unsigned type) const;
    // The packet after prev in selection order (the first for null), null at the end.
    void* ScanLoop(unsigned type, void* prev) const;
    // The current time, and setting it.
    double GetTime() const;
    ZtResult SetTime(double time);
};

class CZtUser_SelectionService : public CZtLoc_SelectionService {
public:
    // The packet translation of a selection type.
    bool GetImplementation(unsigned type, CZtLoc_VMapPacketTranslation& translation) const;
    bool GetImplementation(unsigned type, CZtUser_ItemPacketTranslation& translation) const;
};

// Packets of the "item" selection type.
class CZtLoc_ItemPacketTranslation {
public:
    virtual ~CZtLoc_ItemPacketTranslation() = default;
    bool test() const { return ready_; }
    // The packet of an item.
    ZtResult Packet(const CZtLoc_Item& item, void** packet);
    // The item of a packet.
    ZtResult Item(void* packet, CZtLoc_Item& item) const;

protected:
    bool ready_ = false;
    std::vector<zolt::Ref<zolt::SelectionPacket>> made_;
};

class CZtUser_ItemPacketTranslation : public CZtLoc_ItemPacketTranslation {
public:
    // Readies the translation (false when no host is there).
    bool autoInit();
    // The packet of an item, null when none is held.
    void* Packet(const CZtUser_Item& item);
    // The item of a packet; false for a packet without one.
    bool GetItem(void* packet, CZtUser_Item& item) const;
};

// Packets of the "vmap" selection type: vertex maps by name.
class CZtLoc_VMapPacketTranslation {
public:
    virtual ~CZtLoc_VMapPacketTranslation() = default;
    bool test() const { return ready_; }
    bool autoInit();
    // The name of a vertex map packet.
    ZtResult Name(void* packet, std::string& name) const;
    // A packet for a vertex map name (what the host selects when the user picks one).
    void* Packet(const std::string& name);

protected:
    friend class CZtUser_SelectionService;
    bool ready_ = false;
    std::vector<zolt::Ref<zolt::SelectionPacket>> made_;
};

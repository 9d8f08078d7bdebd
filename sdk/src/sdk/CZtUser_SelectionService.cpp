/*
 * Connects SDK callers to the current host's selection: selecting and deselecting packets by type,
 * clearing, counting, scanning, and the selection time. Packets cross the interface as void
 * pointers and are cast back to SelectionPacket. The translation objects build packets from items
 * or from names and keep each one in made_, so the pointers they hand out stay valid while the
 * translator lives. GetImplementation initialises a translator only for its matching selection
 * type.
 */
#include "zolt/sdk/CZtUser_SelectionService.h"

#include "zolt/core/Host.h"

namespace {

zolt::Selection* selection()
{
    zolt::Host* host = zolt::Host::current();
    return host ? &host->selection() : nullptr;
}

zolt::SelectionPacket* packetOf(void* packet)
{
    // static_cast does no checking, so every pointer passed in must really be a SelectionPacket.
    return static_cast<zolt::SelectionPacket*>(packet);
}

} // namespace

bool CZtLoc_SelectionService::test() const
{
    return selection() != nullptr;
}

unsigned CZtLoc_SelectionService::LookupType(const char* name) const
{
    // A null name gives type 0.
    return name ? zolt::Selection::lookupType(name) : 0;
}

ZtResult CZtLoc_SelectionService::Select(unsigned type, void* packet)
{
    zolt::Selection* sel = selection();
    if (!sel || !packet)
        return ZTRC_INVALIDARG;
    // The packet is passed to the selection in a new Ref. A rejected select is reported as
    // invalid-argument.
    return sel->select(type, zolt::Ref<zolt::SelectionPacket>(packetOf(packet))) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_SelectionService::Deselect(unsigned type, void* packet)
{
    zolt::Selection* sel = selection();
    if (!sel || !packet)
        return ZTRC_INVALIDARG;
    // A packet that is not selected gives not-found.
    return sel->deselect(type, *packetOf(packet)) ? ZT_OK : ZTRC_NOTFOUND;
}

ZtResult CZtLoc_SelectionService::Clear(unsigned type)
{
    zolt::Selection* sel = selection();
    if (!sel)
        return ZTRC_FAILED;
    sel->clear(type);
    return ZT_OK;
}

int CZtLoc_SelectionService::Count(unsigned type) const
{
    zolt::Selection* sel = selection();
    return sel ? sel->count(type) : 0;
}

void* CZtLoc_SelectionService::Recent(unsigned type) const
{
    zolt::Selection* sel = selection();
    return sel ? sel->recent(type) : nullptr;
}

void* CZtLoc_SelectionService::ScanLoop(unsigned type, void* prev) const
{
    zolt::Selection* sel = selection();
    // prev is cast and handed to scan as-is, null included.
    return sel ? sel->scan(type, packetOf(prev)) : nullptr;
}

double CZtLoc_SelectionService::GetTime() const
{
    zolt::Selection* sel = selection();
    return sel ? sel->time() : 0.0;
}

ZtResult CZtLoc_SelectionService::SetTime(double time)
{
    zolt::Selection* sel = selection();
    if (!sel)
        return ZTRC_FAILED;
    sel->setTime(time);
    return ZT_OK;
}

bool CZtUser_SelectionService::GetImplementation(unsigned type, CZtLoc_VMapPacketTranslation& translation) const
{
    // autoInit runs only when the type matches, because && stops at a false comparison.
    return type == zolt::Selection::VMapType && translation.autoInit();
}

bool CZtUser_SelectionService::GetImplementation(unsigned type, CZtUser_ItemPacketTranslation& translation) const
{
    return type == zolt::Selection::ItemType && translation.autoInit();
}

ZtResult CZtLoc_ItemPacketTranslation::Packet(const CZtLoc_Item& item, void** packet)
{
    if (!item.test() || !packet)
        return ZTRC_INVALIDARG;
    // Each call appends a new packet, even for the same item. made_ is not cleared anywhere here.
    made_.push_back(zolt::makeRef<zolt::SelectionPacket>(zolt::Ref<zolt::Item>(item.raw()), -1, ""));
    *packet = made_.back().get();
    return ZT_OK;
}

ZtResult CZtLoc_ItemPacketTranslation::Item(void* packet, CZtLoc_Item& item) const
{
    zolt::SelectionPacket* p = packetOf(packet);
    // Packets without an item, such as those the name-based translator makes, give not-found.
    if (!p || !p->item())
        return ZTRC_NOTFOUND;
    item.set(p->item());
    return ZT_OK;
}

bool CZtUser_ItemPacketTranslation::autoInit()
{
    // ready_ records whether a host was current at the time of initialisation.
    ready_ = zolt::Host::current() != nullptr;
    return ready_;
}

void* CZtUser_ItemPacketTranslation::Packet(const CZtUser_Item& item)
{
    void* packet = nullptr;
    return ZtSucceeded(CZtLoc_ItemPacketTranslation::Packet(item, &packet)) ? packet : nullptr;
}

bool CZtUser_ItemPacketTranslation::GetItem(void* packet, CZtUser_Item& item) const
{
    return ZtSucceeded(Item(packet, item));
}

bool CZtLoc_VMapPacketTranslation::autoInit()
{
    ready_ = zolt::Host::current() != nullptr;
    return ready_;
}

ZtResult CZtLoc_VMapPacketTranslation::Name(void* packet, std::string& name) const
{
    zolt::SelectionPacket* p = packetOf(packet);
    // Only a null packet fails; any other pointer is read as a packet.
    if (!p)
        return ZTRC_INVALIDARG;
    name = p->name();
    return ZT_OK;
}

void* CZtLoc_VMapPacketTranslation::Packet(const std::string& name)
{
    // The packet carries only the name and no item. The returned pointer stays owned by made_.
    made_.push_back(zolt::makeRef<zolt::SelectionPacket>(zolt::Ref<zolt::Item>(), -1, name));
    return made_.back().get();
}

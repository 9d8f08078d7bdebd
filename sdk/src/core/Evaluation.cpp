/*
 * Declares the item channels and the time that an evaluation reads or writes, as an ordered list
 * of slots; each slot's position is the index given back to callers. inputs takes a snapshot of
 * every readable slot at a given time, which can be compared with an earlier snapshot, and
 * sameDeclarations compares two slot lists. EvalAttributes reads and writes by slot index at its
 * own fixed time, through the item's scene.
 */
#include "zolt/core/Evaluation.h"

#include "zolt/core/Scene.h"

namespace zolt {

ZtResult Evaluation::addChannel(Item& item, const std::string& name, unsigned mode, int& index)
{
    // The item must belong to this evaluation's scene, and mode must hold read, write or both and
    // no other bits: EvalRead|EvalWrite passes, 0 is refused.
    if (item.scene() != scene_ || (mode & (EvalRead | EvalWrite)) == 0 || (mode & ~(EvalRead | EvalWrite)) != 0)
        return ZTRC_INVALIDARG;
    const int channel = item.channelIndex(name);
    if (channel < 0)
        return ZTRC_NOTFOUND;
    slots_.push_back({Ref<Item>(&item), channel, mode, false});
    // Slots are only ever appended, so an index returned here stays valid.
    index = static_cast<int>(slots_.size()) - 1;
    return ZT_OK;
}

int Evaluation::addTime()
{
    // A time slot has no item and channel -1, and can only be read.
    slots_.push_back({Ref<Item>(), -1, EvalRead, true});
    return static_cast<int>(slots_.size()) - 1;
}

std::vector<Value> Evaluation::inputs(double time) const
{
    std::vector<Value> values;
    for (const EvalSlot& slot : slots_) {
        // Write-only slots are left out, so a snapshot's positions can differ from slot indices.
        if (!(slot.mode & EvalRead))
            continue;
        Value v;
        if (slot.time)
            v = Value::real(time);
        else if (Scene* s = slot.item->scene())
            s->readChannel(*slot.item, slot.channel, ChannelLayer::Evaluated, time, v);
        // An item with no scene still adds a default Value, so snapshots keep the same length.
        values.push_back(v);
    }
    return values;
}

bool Evaluation::sameDeclarations(const Evaluation& other) const
{
    if (slots_.size() != other.slots_.size())
        return false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const EvalSlot& a = slots_[i];
        const EvalSlot& b = other.slots_[i];
        if (a.item != b.item || a.channel != b.channel || a.mode != b.mode || a.time != b.time)
            return false;
    }
    return true;
}

ZtResult EvalAttributes::read(int index, Value& out) const
{
    if (index < 0 || index >= count())
        return ZTRC_INVALIDARG;
    const EvalSlot& slot = evaluation_->slots()[static_cast<size_t>(index)];
    if (slot.time) {
        out = Value::real(time_);
        return ZT_OK;
    }
    Scene* scene = slot.item->scene();
    if (!scene)
        return ZTRC_NOTFOUND;
    return scene->readChannel(*slot.item, slot.channel, ChannelLayer::Evaluated, time_, out);
}

ZtResult EvalAttributes::write(int index, const Value& value)
{
    if (index < 0 || index >= count())
        return ZTRC_INVALIDARG;
    const EvalSlot& slot = evaluation_->slots()[static_cast<size_t>(index)];
    // Time slots and slots declared without EvalWrite refuse writes.
    if (slot.time || !(slot.mode & EvalWrite))
        return ZTRC_INVALIDARG;
    Scene* scene = slot.item->scene();
    if (!scene)
        return ZTRC_NOTFOUND;
    return scene->writeChannel(*slot.item, slot.channel, "edit", time_, value);
}

} // namespace zolt

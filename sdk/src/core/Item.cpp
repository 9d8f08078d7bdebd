/*
 * Stores an item's channels in a vector and finds them by name with a linear search, where the
 * first match wins, or by index, where an out-of-range index gives null.
 */
#include "zolt/core/Item.h"

#include <algorithm>

namespace zolt {

Item::Item(Scene* scene, int type, std::string identity)
    : scene_(scene), type_(type), identity_(std::move(identity))
{
}

int Item::channelIndex(const std::string& name) const
{
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].def().name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const Channel* Item::channel(int index) const
{
    if (index < 0 || index >= channelCount())
        return nullptr;
    return &channels_[static_cast<size_t>(index)];
}

Channel* Item::editChannel(int index)
{
    if (index < 0 || index >= channelCount())
        return nullptr;
    return &channels_[static_cast<size_t>(index)];
}

std::vector<int> Item::vectorGroup(const std::string& group) const
{
    std::vector<int> out;
    if (group.empty())
        return out;
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].def().vectorGroup == group)
            out.push_back(static_cast<int>(i));
    }
    // Sorted by component; the stable sort keeps channel order for equal components. For example,
    // channels z, x, y with components 2, 0, 1 come back as the indices of x, y, z.
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        return channels_[static_cast<size_t>(a)].def().component
            < channels_[static_cast<size_t>(b)].def().component;
    });
    return out;
}

} // namespace zolt

/*
 * Copies and indexes graph descriptions. The copy constructor deep-copies the inputs through each
 * one's clone, keeping null entries null, while outputs, presets and both uid indexes are copied
 * as they stand. commitOutputs and commitInputs rebuild a sorted list of (uid, position) pairs,
 * which findOutput and findInput binary-search, returning the index size when no uid matches. An
 * index reflects its vector only as of its last commit.
 */
#include <parvex/framework/graphdesc.h>

#include <algorithm>

namespace Parvora
{
namespace
{

vector<InputDescPtr> cloneInputs(const vector<InputDescPtr>& inputs)
{
    vector<InputDescPtr> clones;
    clones.reserve(inputs.size());
    for (const InputDescPtr& input : inputs)
        clones.push_back(input ? input->clone() : InputDescPtr());
    return clones;
}

template <class Items, class UidOf>
void buildIndex(GraphDesc::UidIndex& index, const Items& items, UidOf uidOf)
{
    // Cleared first, so that committing again never leaves stale or doubled entries.
    index.clear();
    index.reserve(items.size());
    // Each pair takes the item's position before the push: uids 7, 3, 5 give (7,0), (3,1), (5,2),
    // sorted to (3,1), (5,2), (7,0); equal uids are then ordered by position.
    for (const auto& item : items)
        index.emplace_back(uidOf(item), index.size());
    std::sort(index.begin(), index.end());
}

std::size_t findInIndex(const GraphDesc::UidIndex& index, std::uint32_t uid)
{
    auto found = std::lower_bound(index.begin(), index.end(), uid,
                                  [](const GraphDesc::UidIndex::value_type& entry, std::uint32_t wanted)
                                  { return entry.first < wanted; });
    // With duplicate uids lower_bound lands on the first pair, so the lowest position wins.
    if (found != index.end() && found->first == uid)
        return found->second;
    return index.size();
}

} // namespace

GraphDesc::GraphDesc() : mParent(nullptr) {}

GraphDesc::GraphDesc(const GraphDesc& other)
    : mPkgUrl(other.mPkgUrl), mLabel(other.mLabel), mDescription(other.mDescription), mCategory(other.mCategory),
      mKeywords(other.mKeywords), mAuthor(other.mAuthor), mAuthorUrl(other.mAuthorUrl), mUserTag(other.mUserTag),
      mOutputs(other.mOutputs), mInputs(cloneInputs(other.mInputs)), mPresets(other.mPresets), mParent(other.mParent),
      mParentCore(other.mParentCore), mOutputsByUid(other.mOutputsByUid), mInputsByUid(other.mInputsByUid)
{
}

GraphDesc& GraphDesc::operator=(const GraphDesc& other)
{
    if (this == &other)
        return *this;
    // Copy into a temporary first, so that a failed allocation leaves this description unchanged.
    GraphDesc copy(other);
    *this = std::move(copy);
    return *this;
}

GraphDesc::~GraphDesc() = default;

void GraphDesc::setParent(const std::shared_ptr<Details::PackageCore>& core)
{
    mParent = core.get();
    mParentCore = core;
}

std::size_t GraphDesc::findOutput(std::uint32_t uid) const
{
    return findInIndex(mOutputsByUid, uid);
}

std::size_t GraphDesc::findInput(std::uint32_t uid) const
{
    return findInIndex(mInputsByUid, uid);
}

void GraphDesc::commitOutputs()
{
    buildIndex(mOutputsByUid, mOutputs, [](const OutputDesc& output) { return output.mUid; });
}

void GraphDesc::commitInputs()
{
    // The lambda dereferences each input, so every input must be non-null when this runs, unlike
    // in cloneInputs.
    buildIndex(mInputsByUid, mInputs, [](const InputDescPtr& input) { return input->mUid; });
}

} // namespace Parvora

#pragma once

#include <parvex/framework/inputdesc.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/outputdesc.h>
#include <parvex/framework/preset.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Parvora
{

namespace Details
{
class PackageCore;
}

// Description of one graph of a package: its attributes, outputs and owned input descriptions,
// with uid indexes for lookups.
class GraphDesc
{
public:
    // Pairs of (uid, position), sorted by uid and then by position.
    using UidIndex = vector<std::pair<std::uint32_t, std::size_t>>;

    GraphDesc();
    // Deep copies: the copy owns clones of the input descriptions and keeps the same parent.
    GraphDesc(const GraphDesc& other);
    GraphDesc& operator=(const GraphDesc& other);
    GraphDesc(GraphDesc&& other) noexcept = default;
    GraphDesc& operator=(GraphDesc&& other) noexcept = default;
    ~GraphDesc();

    // Position of the output (input) with that uid; the lowest position among equal uids. On a
    // miss, the number of index entries (the number of outputs or inputs once committed).
    std::size_t findOutput(std::uint32_t uid) const;
    std::size_t findInput(std::uint32_t uid) const;

    // Rebuild the uid indexes from mOutputs and mInputs.
    void commitOutputs();
    void commitInputs();

    string mPkgUrl;
    string mLabel;
    string mDescription;
    string mCategory;
    string mKeywords;
    string mAuthor;
    string mAuthorUrl;
    string mUserTag;
    vector<OutputDesc> mOutputs;
    // Global inputs kept for this graph first, then the graph's own inputs.
    vector<InputDescPtr> mInputs;
    // Presets embedded in the description for this graph.
    vector<Preset> mPresets;
    // Sets mParent and mParentCore to that core (null: outside a package).
    void setParent(const std::shared_ptr<Details::PackageCore>& core);

    // The core of the owning package (what its instances read of it), null outside a package; not
    // owned. A copy keeps it. The core lives while the package or any instance made from one of its
    // graphs, or from a copy of one, does: each instance holds a share of it.
    Details::PackageCore* mParent;
    // mParent's core, watched without being kept (a copy keeps it too): GraphInstance::create takes
    // the instance's share of the core through it, and refuses a description whose core is gone, or
    // whose mParent was set without it.
    std::weak_ptr<Details::PackageCore> mParentCore;
    UidIndex mOutputsByUid;
    UidIndex mInputsByUid;
};

} // namespace Parvora

#pragma once

// The place of one graph state's inputs and outputs in the linked engine binary: their uids as
// the linker translated them, their engine indices and the outputs' formats.

#include <parvex/framework/memory.h>
#include <parvex/framework/outputformat.h>

#include <cstdint>

namespace Parvora
{

class GraphInstance;

namespace Details
{

class GraphBinary
{
public:
    static constexpr std::uint32_t invalidIndex = 0xFFFFFFFFu;

    struct Entry
    {
        std::uint32_t initialUid;
        std::uint32_t translatedUid;
        std::uint32_t index;
    };

    struct Output : Entry
    {
        OutputFormat format;
        bool formatOverridden = false;
        // The format the current engine binary was linked with; a failed link puts it back.
        OutputFormat linkedFormat;
        bool linkedFormatOverridden = false;
        // Some job will ask for this output before the next link.
        bool queued = false;
        int descFormat = 0;
        int descMipmaps = 0;
        bool descFormatOverridden = false;
    };

    struct InitialUidOrder
    {
        bool operator()(const Entry* a, const Entry* b) const { return a->initialUid < b->initialUid; }
    };

    explicit GraphBinary(const GraphInstance& instance);
    GraphBinary(const GraphBinary&) = delete;
    GraphBinary& operator=(const GraphBinary&) = delete;

    // Every uid back to its initial value, every index invalid.
    void resetTranslatedUids();
    // Marks the graph linked with the outputs' current formats.
    void linked();
    // A link failed: the outputs get back the formats of the last link.
    void linkFailed();

    vector<Entry> mInputs;
    vector<Output> mOutputs;
    vector<Entry*> mInputsByInitialUid;
    vector<Entry*> mOutputsByInitialUid;
    bool mLinked;
};

} // namespace Details
} // namespace Parvora

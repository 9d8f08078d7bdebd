#pragma once

#include "parvex/parvex_linker.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/EngineBinary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace pvx::linker {

// One link session: the assemblies pushed under their graph states, the uids they use
// (colliding ones renamed), the selected and derived outputs, and the engine binary
// that links them.
class LinkSession
{
public:
    // Called for every renamed uid: collision type (0 output, 1 input), previous, new.
    using CollisionReport = std::function<void(uint32_t, uint32_t, uint32_t)>;

    uint32_t pushAssembly(const void* data, size_t size, uint32_t stateUid, const CollisionReport& report);
    uint32_t select(uint32_t uid);
    uint32_t setOutputFormat(uint32_t uid, int32_t format, int32_t mipmaps);
    uint32_t createDerived(uint32_t& uid, const ParvexLinkerOutputOptions_& options);
    format::EngineBinary link(uint32_t engineId) const;

private:
    struct Input
    {
        uint32_t uid, initialUid, stateUid, type;
        std::string identifier;
        format::InputValue defaultValue;
    };
    struct Output
    {
        uint32_t uid, initialUid, stateUid;
        size_t push;     // index into mPushes
        size_t assembly; // index of the output in its push's assembly
        int32_t format;
        uint32_t mipmaps;
        bool selected = false;
    };
    struct Component
    {
        long source = -1; // index into mOutputs, -1 for none
        uint32_t component = 0;
        float levelMin = 0.0f, levelMax = 1.0f;
    };
    struct Derived
    {
        uint32_t uid;
        size_t base; // index into mOutputs
        int32_t format;
        uint32_t mipmaps;
        std::array<int32_t, 3> params;
        std::array<Component, 4> components;
    };
    struct Push
    {
        uint32_t stateUid;
        format::Assembly assembly;
        std::map<uint32_t, uint32_t> inputIndexByInitialUid; // into mInputs
    };

    // A binary output built on a pushed output, whose initial and state uids and size input
    // it takes; uid, format and mipmaps are its own.
    format::BinaryOutput binaryOutputOf(const Output& base, uint32_t uid, int32_t format, uint32_t mipmaps) const;

    uint32_t claimUid(uint32_t uid, uint32_t collisionType, const CollisionReport& report);
    uint32_t freshUid();
    long findOutput(uint32_t uid) const;
    Derived* findDerived(uint32_t uid);
    bool uidInBinary(uint32_t uid) const;

    std::vector<Push> mPushes;
    std::vector<Input> mInputs;
    std::vector<Output> mOutputs;
    std::vector<Derived> mDerived;
    std::unordered_map<uint32_t, size_t> mOutputIndexByUid;  // into mOutputs
    std::unordered_map<uint32_t, size_t> mDerivedIndexByUid; // into mDerived
    std::set<uint32_t> mUsedUids;
    uint32_t mMaxUid = 0;
};

} // namespace pvx::linker

/*
 * Keeps the state of one link session and turns it into an engine binary. pushAssembly parses an
 * assembly and claims its input and output uids in one uid space shared by the whole session,
 * renaming repeats and reporting them. select, setOutputFormat and createDerived then work on the
 * outputs by their claimed uid. link reads all of this without changing it. mUsedUids holds every
 * claimed uid and mMaxUid the highest uid seen, and freshUid draws new uids from them.
 */
#include "LinkSession.h"

#include "pvx/format/PixelFormat.h"

#include <algorithm>

namespace pvx::linker {

// Answers one above the highest uid seen and raises mMaxUid to it: with mMaxUid 41 it answers 42.
// It does not insert the uid into mUsedUids; callers do that.
uint32_t LinkSession::freshUid()
{
    if (mMaxUid < 0xFFFFFFFFu)
        return ++mMaxUid;
    // Every uid up to the top is taken: reuse the lowest free one.
    uint32_t uid = 1;
    while (mUsedUids.count(uid))
        ++uid;
    return uid;
}

// An unused uid keeps its value. A repeated one is replaced and reported before it is recorded:
// with 5 already used and mMaxUid 9, claiming 5 gives 10 and calls report(type, 5, 10).
uint32_t LinkSession::claimUid(uint32_t uid, uint32_t collisionType, const CollisionReport& report)
{
    uint32_t claimed = uid;
    if (mUsedUids.count(uid))
    {
        claimed = freshUid();
        report(collisionType, uid, claimed);
    }
    mUsedUids.insert(claimed);
    mMaxUid = std::max(mMaxUid, claimed);
    return claimed;
}

uint32_t LinkSession::pushAssembly(const void* data, size_t size, uint32_t stateUid, const CollisionReport& report)
{
    Push push;
    push.stateUid = stateUid;
    // Returning here leaves mMaxUid, mInputs and mOutputs untouched, so a malformed push adds
    // nothing.
    if (!format::readAssembly(data, size, push.assembly))
        return ParvexLinker_ErrorMalformed;

    // Fresh uids start above every uid of this assembly, so a renamed uid never meets a
    // later one of the same push.
    for (const format::AssemblyInput& input : push.assembly.inputs)
        mMaxUid = std::max(mMaxUid, input.uid);
    for (const format::AssemblyOutput& output : push.assembly.outputs)
        mMaxUid = std::max(mMaxUid, output.uid);

    // This is the index the push will have once appended below; outputs store it to find their
    // assembly description later.
    size_t pushIndex = mPushes.size();
    for (const format::AssemblyInput& input : push.assembly.inputs)
    {
        uint32_t uid = claimUid(input.uid, ParvexLinkerCollision_Input, report);
        // Keyed by the archive uid because recipes and size inputs name inputs that way. The value
        // is the input's place in mInputs, which link copies in order, so it is also the input's
        // index in the binary.
        push.inputIndexByInitialUid[input.uid] = uint32_t(mInputs.size());
        mInputs.push_back({uid, input.uid, stateUid, input.type, input.identifier, input.defaultValue});
    }
    for (size_t i = 0; i < push.assembly.outputs.size(); ++i)
    {
        const format::AssemblyOutput& output = push.assembly.outputs[i];
        uint32_t uid = claimUid(output.uid, ParvexLinkerCollision_Output, report);
        // Claimed uids are unique in the session, so each emplace adds a new key.
        mOutputIndexByUid.emplace(uid, mOutputs.size());
        mOutputs.push_back({uid, output.uid, stateUid, pushIndex, i, output.format, output.mipmaps});
    }
    mPushes.push_back(std::move(push));
    return ParvexLinker_Success;
}

// Answers the index in mOutputs, or -1. Only pushed outputs are searched, never derived ones.
long LinkSession::findOutput(uint32_t uid) const
{
    auto found = mOutputIndexByUid.find(uid);
    return found == mOutputIndexByUid.end() ? -1 : long(found->second);
}

LinkSession::Derived* LinkSession::findDerived(uint32_t uid)
{
    auto found = mDerivedIndexByUid.find(uid);
    return found == mDerivedIndexByUid.end() ? nullptr : &mDerived[found->second];
}

// Only selected pushed outputs and derived outputs go into the binary. An unselected pushed
// output's uid therefore does not force a rename.
bool LinkSession::uidInBinary(uint32_t uid) const
{
    long output = findOutput(uid);
    return (output >= 0 && mOutputs[size_t(output)].selected) || mDerivedIndexByUid.count(uid) != 0;
}

// A derived uid is accepted unchanged, since derived outputs are always linked.
uint32_t LinkSession::select(uint32_t uid)
{
    long index = findOutput(uid);
    if (index < 0)
    {
        // A derived output is always part of the binary.
        return findDerived(uid) ? ParvexLinker_Success : ParvexLinker_ErrorUnknownUid;
    }
    mOutputs[size_t(index)].selected = true;
    return ParvexLinker_Success;
}

uint32_t LinkSession::setOutputFormat(uint32_t uid, int32_t format, int32_t mipmaps)
{
    // The format is checked before the lookup, so an unsupported format changes nothing, even for
    // an unknown uid.
    if (!format::isSupportedFormat(format))
        return ParvexLinker_ErrorUnsupported;
    long index = findOutput(uid);
    if (index >= 0)
    {
        mOutputs[size_t(index)].format = format;
        // Negative mipmap counts are stored as 0.
        mOutputs[size_t(index)].mipmaps = uint32_t(std::max(mipmaps, 0));
        return ParvexLinker_Success;
    }
    if (Derived* derived = findDerived(uid))
    {
        derived->format = format;
        derived->mipmaps = uint32_t(std::max(mipmaps, 0));
        return ParvexLinker_Success;
    }
    return ParvexLinker_ErrorUnknownUid;
}

uint32_t LinkSession::createDerived(uint32_t& uid, const ParvexLinkerOutputOptions_& options)
{
    // The base must be a pushed output; a derived uid gives UnknownUid.
    long base = findOutput(uid);
    if (base < 0)
        return ParvexLinker_ErrorUnknownUid;
    if (!format::isSupportedFormat(options.format))
        return ParvexLinker_ErrorUnsupported;

    Derived derived;
    derived.base = size_t(base);
    derived.format = options.format;
    derived.mipmaps = uint32_t(std::max(options.mipmaps, 0));
    derived.params = {options.derivedParam1, options.derivedParam2, options.derivedParam3};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Component& component = derived.components[i];
        // Without remap, component i is component i of the base output.
        if (options.remap != 1)
        {
            component.source = base;
            component.component = i;
            continue;
        }
        const ParvexLinkerComponentSource_& source = options.components[i];
        // sourceUid 0 gives -1, and so does a uid that names no pushed output. link turns -1 into
        // recipe index -1.
        component.source = source.sourceUid == 0 ? -1 : findOutput(source.sourceUid);
        component.component = uint32_t(std::clamp(source.componentIndex, 0, 3));
        // When levels is not 1, the component keeps the levels it was constructed with.
        if (options.levels == 1)
        {
            component.levelMin = source.levelMin;
            component.levelMax = source.levelMax;
        }
    }
    derived.uid = uid;
    // When the uid is already taken in the binary, a fresh uid is claimed and written back to the
    // caller through the reference.
    if (uidInBinary(uid))
    {
        derived.uid = freshUid();
        mUsedUids.insert(derived.uid);
        uid = derived.uid;
    }
    mDerivedIndexByUid.emplace(derived.uid, mDerived.size());
    mDerived.push_back(derived);
    return ParvexLinker_Success;
}

format::BinaryOutput LinkSession::binaryOutputOf(const Output& base, uint32_t uid, int32_t format,
                                                 uint32_t mipmaps) const
{
    const Push& push = mPushes[base.push];
    const format::AssemblyOutput& described = push.assembly.outputs[base.assembly];
    format::BinaryOutput out;
    out.uid = uid;
    out.initialUid = base.initialUid;
    out.stateUid = base.stateUid;
    out.format = format;
    out.mipmaps = mipmaps;
    // The size input is the archive uid of an input of the same push. It is translated to a binary
    // input index, or -1 when the output has none.
    out.sizeInput = described.hasSizeInput ? int32_t(push.inputIndexByInitialUid.at(described.sizeInput)) : -1;
    return out;
}

// The binary's inputs are all session inputs in mInputs order, so inputIndexByInitialUid values
// index them directly.
format::EngineBinary LinkSession::link(uint32_t engineId) const
{
    format::EngineBinary binary;
    binary.engineId = engineId;
    for (const Input& input : mInputs)
        binary.inputs.push_back({input.uid, input.initialUid, input.stateUid, input.type, input.identifier,
                                 input.defaultValue});

    // Recipes are added once per pushed output that needs one, with parameter inputs turned
    // from archive uids into indices of this binary's inputs.
    std::map<size_t, int32_t> recipeOfOutput;
    // Each pushed output gets at most one recipe. If a selected output 0 and a derived output
    // drawing all components from output 0 are linked, they share recipe 0. A source of -1 adds no
    // recipe.
    auto recipeIndex = [&](long outputIndex) -> int32_t {
        if (outputIndex < 0)
            return -1;
        auto found = recipeOfOutput.find(size_t(outputIndex));
        if (found != recipeOfOutput.end())
            return found->second;
        const Output& output = mOutputs[size_t(outputIndex)];
        const Push& push = mPushes[output.push];
        format::Recipe recipe = push.assembly.outputs[output.assembly].recipe;
        format::forEachInputParam(recipe, [&](format::ParamSource& param, const format::ParamInfo&) {
            param.input = push.inputIndexByInitialUid.at(param.input);
        });
        binary.recipes.push_back(std::move(recipe));
        int32_t index = int32_t(binary.recipes.size() - 1);
        recipeOfOutput[size_t(outputIndex)] = index;
        return index;
    };

    for (size_t i = 0; i < mOutputs.size(); ++i)
    {
        const Output& output = mOutputs[i];
        if (!output.selected)
            continue;
        format::BinaryOutput out = binaryOutputOf(output, output.uid, output.format, output.mipmaps);
        int32_t recipe = recipeIndex(long(i));
        // A selected output takes component c of its own recipe at levels 0 to 1.
        for (uint32_t c = 0; c < 4; ++c)
            out.components[c] = {recipe, c, 0.0f, 1.0f};
        binary.outputs.push_back(out);
    }
    // Derived outputs follow all selected outputs in the binary, in creation order.
    for (const Derived& derived : mDerived)
    {
        const Output& base = mOutputs[derived.base];
        format::BinaryOutput out = binaryOutputOf(base, derived.uid, derived.format, derived.mipmaps);
        out.derivedParams = derived.params;
        for (uint32_t c = 0; c < 4; ++c)
        {
            const Component& component = derived.components[c];
            out.components[c] = {recipeIndex(component.source), component.component, component.levelMin,
                                 component.levelMax};
        }
        binary.outputs.push_back(out);
    }
    return binary;
}

} // namespace pvx::linker

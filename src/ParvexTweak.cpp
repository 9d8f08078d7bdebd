// The tweak base, the numeric tweaks and the factory that picks a tweak for an input.

#include "ParvexTweak.h"

#include <cmath>

#include <parvex/framework/typedvalues.h>

#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "zolt/CommandText.h"
#include "zolt/sdk/CZtUser_ChannelWrite.h"

using Parvora::Math::Vector2;
using Parvora::Math::Vector3;
using Parvora::Math::Vector4;

std::string tweakChannelName(const std::string& identifier)
{
    std::string name = stripTweakName(identifier);
    // The '$' test runs on stripTweakName's result, and an empty result comes back empty.
    if (!name.empty() && name[0] == '$')
        name.erase(0, 1);
    return name;
}

TweakBase::TweakBase(const std::string& name, CZtUser_Item& item, Parvora::InputInstanceBase* input)
    : mName(name), mItem(item), mInput(input)
{
}

TweakBase::~TweakBase() = default;

std::string TweakBase::channelCommand(const std::string& itemIdentity)
{
    // The public calls only forward to the kind's virtual implementation, so each kind decides
    // what its channels are.
    return init(itemIdentity);
}

bool TweakBase::applyValues(double time, CZtUser_ChannelRead& reader)
{
    return applyValuesImpl(time, reader);
}

void TweakBase::sync()
{
    syncImpl();
}

void TweakBase::reset()
{
    // Only the engine input is reset; with no input nothing happens.
    if (mInput)
        mInput->reset();
}

std::string TweakBase::getUserName() const
{
    if (!mInput)
        return std::string();
    const Parvora::InputDescBase& desc = mInput->mDesc;
    // An empty label falls back to the identifier.
    return std::string(desc.mLabel.empty() ? desc.mIdentifier.c_str() : desc.mLabel.c_str());
}

namespace {

// What distinguishes the numeric kinds: the engine value type, the channel suffixes in
// component order, whether channels hold doubles, the legacy channel name and the
// creation command's channel type.
template <class T, int N>
struct TweakKind;

// The single float and single int kinds have no `command`, because init builds their commands
// itself with the range and default.
template <>
struct TweakKind<float, 1> {
    using Value = float;
    static constexpr const char* suffixes[] = {""};
    static constexpr bool isFloat = true;
    static constexpr const char* legacy = nullptr;
};
template <>
struct TweakKind<float, 2> {
    using Value = Vector2<float>;
    static constexpr const char* suffixes[] = {".X", ".Y"};
    static constexpr bool isFloat = true;
    static constexpr const char* legacy = nullptr;
    static constexpr const char* command = "!channel.create %s float vecXY false item:%s  username:%s";
};
template <>
struct TweakKind<float, 3> {
    using Value = Vector3<float>;
    static constexpr const char* suffixes[] = {".R", ".G", ".B"};
    static constexpr bool isFloat = true;
    static constexpr const char* legacy = nullptr;
    static constexpr const char* command = "!channel.create %s float vecRGB item:%s  username:%s";
};
template <>
struct TweakKind<float, 4> {
    using Value = Vector4<float>;
    static constexpr const char* suffixes[] = {".R", ".G", ".B", ".A"};
    static constexpr bool isFloat = true;
    static constexpr const char* legacy = nullptr;
    static constexpr const char* command = "!channel.create %s float vecRGBA item:%s  username:%s";
};
template <>
struct TweakKind<int, 1> {
    using Value = int;
    static constexpr const char* suffixes[] = {""};
    static constexpr bool isFloat = false;
    // lookupChannels tries "RandomSeed" when the tweak's own channel is missing.
    static constexpr const char* legacy = "RandomSeed";
};
template <>
struct TweakKind<bool, 1> {
    using Value = int;
    static constexpr const char* suffixes[] = {""};
    static constexpr bool isFloat = false;
    static constexpr const char* legacy = nullptr;
    static constexpr const char* command = "!channel.create %s boolean item:%s  username:%s";
};
template <>
struct TweakKind<int, 2> {
    using Value = Vector2<int>;
    static constexpr const char* suffixes[] = {".X", ".Y"};
    static constexpr bool isFloat = false;
    // With the suffixes this falls back to "OutputSize.X" and "OutputSize.Y".
    static constexpr const char* legacy = "OutputSize";
    static constexpr const char* command = "!channel.create %s integer vecXY false item:%s username:%s";
};
template <>
struct TweakKind<int, 3> {
    using Value = Vector3<int>;
    static constexpr const char* suffixes[] = {".X", ".Y", ".Z"};
    static constexpr bool isFloat = false;
    static constexpr const char* legacy = nullptr;
    static constexpr const char* command = "!channel.create %s integer vecXYZ item:%s username:%s";
};

// Returns the scalar itself whatever i is, or component i of a vector. This lets one loop in
// applyValuesImpl and syncImpl serve every component count.
template <class V>
auto& component(V& value, int i)
{
    if constexpr (std::is_arithmetic_v<V>) {
        (void)i;
        return value;
    } else {
        return value[static_cast<std::size_t>(i)];
    }
}

template <class V>
Parvora::InputInstanceNumerical<V>* numericInput(Parvora::InputInstanceBase* input)
{
    // Null when the input is null or is not a numeric input of V.
    return dynamic_cast<Parvora::InputInstanceNumerical<V>*>(input);
}

template <class V>
const Parvora::InputDescNumerical<V>* numericDesc(Parvora::InputInstanceBase* input)
{
    // Null when the input is null or its description is not numeric of V.
    return input ? dynamic_cast<const Parvora::InputDescNumerical<V>*>(&input->mDesc) : nullptr;
}

// A limit written with one decimal, rounded outwards so that the written range still holds
// the engine's range: down for a minimum, up for a maximum.
double limitOneDecimal(float value, bool isMinimum)
{
    // Example for a minimum of 0.37f: 3.7 rounds to 4, giving 0.4. That is above 0.37, so it drops
    // to 0.3. The comparison is made in float, so a value that already equals its one-decimal form
    // stays unchanged.
    double rounded = std::nearbyint(static_cast<double>(value) * 10.0) / 10.0;
    if (isMinimum && static_cast<float>(rounded) > value)
        rounded -= 0.1;
    if (!isMinimum && static_cast<float>(rounded) < value)
        rounded += 0.1;
    return rounded;
}

const char* const kInt4Message = "tweak type integer 4 unsupported by zolt";

void logInt4(const char* source)
{
    ParvexLog log;
    // Logs the fixed message with the name of the calling function.
    log.Info(kInt4Message, source);
}

} // namespace

template <class T, int N>
Tweak<T, N>::Tweak(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier, bool)
    : TweakBase(tweakChannelName(identifier), item, input)
{
}

template <class T, int N>
bool Tweak<T, N>::lookupChannels(int* indices)
{
    using Kind = TweakKind<T, N>;
    // Every index is filled, even after a miss, and the lambda reports whether all were found.
    auto lookup = [&](const std::string& base) {
        bool all = true;
        for (int i = 0; i < N; ++i) {
            indices[i] = mItem.ChannelIndex(base + Kind::suffixes[i]);
            all = all && indices[i] >= 0;
        }
        return all;
    };
    bool all = lookup(mName);
    // Only a missing first channel triggers the legacy name; a missing later channel alone does
    // not. Example: a Tweak<int, 2> whose "<name>.X" is missing but whose item has "OutputSize.X"
    // renames itself "OutputSize" and reads ".X" and ".Y" under that name from then on.
    if (indices[0] < 0 && Kind::legacy != nullptr) {
        // Scenes of the older release name these channels differently; take the older
        // name over for good, but only when the item has it.
        std::string legacy = Kind::legacy;
        if (mItem.ChannelIndex(legacy + Kind::suffixes[0]) >= 0) {
            mName = legacy;
            all = lookup(mName);
        }
    }
    return all;
}

template <class T, int N>
bool Tweak<T, N>::applyValuesImpl(double, CZtUser_ChannelRead& reader)
{
    using Kind = TweakKind<T, N>;
    using V = typename Kind::Value;
    auto* input = numericInput<V>(mInput);
    int indices[N];
    // When the input is missing or of another type, or any channel is missing, the method returns
    // false and the input is untouched.
    if (!input || !lookupChannels(indices))
        return false;

    V value{};
    for (int i = 0; i < N; ++i) {
        const unsigned index = static_cast<unsigned>(indices[i]);
        if constexpr (Kind::isFloat) {
            double d = 0.0;
            // A failed read stops the method before setValue, so the input never receives a
            // half-read value.
            if (ZtFailed(reader.Double(mItem, index, &d)))
                return false;
            component(value, i) = static_cast<float>(d);
        } else {
            int n = 0;
            if (ZtFailed(reader.Integer(mItem, index, &n)))
                return false;
            if constexpr (std::is_same_v<T, bool>)
                n = n != 0 ? 1 : 0;
            component(value, i) = n;
        }
    }
    // An equal value returns false without calling setValue, so the caller's changed flag only
    // reflects real changes.
    if (value == input->getValue())
        return false;
    input->setValue(value);
    return true;
}

template <class T, int N>
void Tweak<T, N>::syncImpl()
{
    using Kind = TweakKind<T, N>;
    using V = typename Kind::Value;
    auto* input = numericInput<V>(mInput);
    // The writer is made for time 0.0.
    CZtUser_ChannelWrite writer;
    // The item must belong to a scene; without one nothing can be written.
    if (!input || !writer.from(mItem, 0.0))
        return;
    int indices[N];
    if (!lookupChannels(indices))
        return;
    V value = input->getValue();
    // Float components are widened to double and integers written as they are. The write results
    // are not checked.
    for (int i = 0; i < N; ++i) {
        const unsigned index = static_cast<unsigned>(indices[i]);
        if constexpr (Kind::isFloat)
            writer.Double(mItem, index, static_cast<double>(component(value, i)));
        else
            writer.Integer(mItem, index, component(value, i));
    }
}

template <class T, int N>
std::string Tweak<T, N>::init(const std::string& itemIdentity)
{
    using Kind = TweakKind<T, N>;
    // The name, item identity and user name are quoted before going into the command.
    const std::string name = zt::Quote(mName);
    const std::string item = zt::Quote(itemIdentity);
    const std::string user = zt::Quote(getUserName());
    if constexpr (std::is_same_v<T, float> && N == 1) {
        const auto* desc = numericDesc<float>(mInput);
        // A range is written only when the maximum exceeds the minimum. Example: min 0.37, max
        // 1.0, default 0.5 gives "min:0.3 max:1.0 default:0.5".
        if (desc && desc->mMaxValue > desc->mMinValue)
            return formatter(
                "!channel.create %s float useMin:true min:%.1f useMax:true max:%.1f default:%.1f item:%s username:%s",
                name.c_str(), limitOneDecimal(desc->mMinValue, true), limitOneDecimal(desc->mMaxValue, false),
                static_cast<double>(desc->mDefaultValue), item.c_str(), user.c_str());
        // Without a description the default is 0. The default is printed with one decimal, not
        // widened outwards like the limits.
        const double def = desc ? static_cast<double>(desc->mDefaultValue) : 0.0;
        return formatter("!channel.create %s float default:%.1f item:%s username:%s", name.c_str(), def, item.c_str(),
                         user.c_str());
    } else if constexpr (std::is_same_v<T, int> && N == 1) {
        const auto* desc = numericDesc<int>(mInput);
        // Integer limits and default are written exactly, with no rounding.
        if (desc && desc->mMaxValue > desc->mMinValue)
            return formatter(
                "!channel.create %s integer useMin:true min:%d useMax:true max:%d default:%d item:%s username:%s",
                name.c_str(), desc->mMinValue, desc->mMaxValue, desc->mDefaultValue, item.c_str(), user.c_str());
        return formatter("!channel.create %s integer default:%d item:%s username:%s", name.c_str(),
                         desc ? desc->mDefaultValue : 0, item.c_str(), user.c_str());
    } else {
        // The single float and single int kinds never reach this branch, because if constexpr
        // discards it for them; that is why they need no `command`.
        return formatter(Kind::command, name.c_str(), item.c_str(), user.c_str());
    }
}

// Inputs of four integer components have no channels in the host.
template <>
bool Tweak<int, 4>::lookupChannels(int*)
{
    // Reporting missing channels keeps any reading or writing from happening through
    // lookupChannels.
    return false;
}

template <>
bool Tweak<int, 4>::applyValuesImpl(double, CZtUser_ChannelRead&)
{
    // Logs on each call and reports no change.
    logInt4("applyValuesImpl");
    return false;
}

template <>
void Tweak<int, 4>::syncImpl()
{
    logInt4("syncImpl");
}

template <>
std::string Tweak<int, 4>::init(const std::string&)
{
    // The empty command makes createTweakLink return an empty string for this kind.
    logInt4("init");
    return std::string();
}

// Explicit instantiations emit the template definitions of this file for every kind the factory
// creates.
template class Tweak<float, 1>;
template class Tweak<float, 2>;
template class Tweak<float, 3>;
template class Tweak<float, 4>;
template class Tweak<int, 1>;
template class Tweak<bool, 1>;
template class Tweak<int, 2>;
template class Tweak<int, 3>;
template class Tweak<int, 4>;

TweakBase* TweakFactory::create(CZtUser_Item item, Parvora::InputInstanceBase* input, bool flag)
{
    // The caller owns the returned tweak. Null comes back for a null input or an unlisted type.
    if (!input)
        return nullptr;
    const Parvora::InputDescBase& desc = input->mDesc;
    // The identifier is copied with its size, so any character after an embedded null is kept.
    const std::string identifier(desc.mIdentifier.c_str(), desc.mIdentifier.size());
    // desc.mType selects the kind: 0 to 3 give float with 1 to 4 components, 4 integer or bool, 5
    // image, 6 string, and 8 to 10 integer with 2 to 4 components. Any other value gives null.
    switch (desc.mType) {
    case 0:
        return new Tweak<float, 1>(item, input, identifier, flag);
    case 1:
        return new Tweak<float, 2>(item, input, identifier, flag);
    case 2:
        return new Tweak<float, 3>(item, input, identifier, flag);
    case 3:
        return new Tweak<float, 4>(item, input, identifier, flag);
    case 4:
        // The random seed always gets an integer tweak, whatever its widget.
        if (identifier == "$randomseed")
            return new Tweak<int, 1>(item, input, "randomseed", flag);
        if (desc.mGuiWidget == Parvora::GuiWidget_Togglebutton)
            return new Tweak<bool, 1>(item, input, identifier, flag);
        return new Tweak<int, 1>(item, input, identifier, flag);
    case 5:
        return new TweakImage(item, input, identifier);
    case 6:
        return new TweakString(item, input, identifier);
    case 8:
        return new Tweak<int, 2>(item, input, identifier, flag);
    case 9:
        return new Tweak<int, 3>(item, input, identifier, flag);
    case 10:
        return new Tweak<int, 4>(item, input, identifier, flag);
    default:
        return nullptr;
    }
}

/*
 * Assigns a still clip to one image input of a material item, or clears the input when no clip is
 * given. The input is resolved from the registered graph, by identifier or channel name. The clip
 * is linked to the material in the scene's "reference" graph, the registry is told, and the
 * input's channel stores the clip's identity or "(none)". The query reads that channel back.
 */
#include "ParvexCmdClipSelect.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexHelpers.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// Written to the input's channel when no clip is given, and answered by the query when no
// referenced clip is found.
const char* const kNoClip = "(none)";

// Matches a tweak by the identifier of its input's description.
struct TweakHasIdentifier {
    explicit TweakHasIdentifier(const std::string& identifier) : mIdentifier(identifier) {}
    bool operator()(const TweakBase* tweak) const
    {
        // A null tweak, or a tweak without an input, never matches.
        return tweak && tweak->inputInst() && tweak->inputInst()->mDesc.mIdentifier.c_str() == mIdentifier;
    }

    std::string mIdentifier;
};

} // namespace

ParvexCmdClipSelect::ParvexCmdClipSelect()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Image Input Name", "string");
    dyna_Add("Clip", "&item");
    basic_SetFlags(2, ParvexArgFlagsQuery);
}

void ParvexCmdClipSelect::init_Type()
{
    registerParvexCommand<ParvexCmdClipSelect>("parvex.clipselect");
}

bool ParvexCmdClipSelect::parseArgs()
{
    // Unlike "parvex.activate", an empty key is not refused here.
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    dyna_String(1, mImageInputName, "");
    return !mImageInputName.empty();
}

std::string ParvexCmdClipSelect::findImageInput() const
{
    Parvora::GraphInstance* graph = ParvexRegistry::getInstance()->getParvexFromName(mParvexName);
    if (!graph)
        return std::string();
    for (const auto& input : graph->getInputs()) {
        if (!input->mDesc.isImage())
            continue;
        const std::string identifier = input->mDesc.mIdentifier.c_str();
        // Either spelling of the input matches, but the raw identifier is always returned, so
        // later steps use a single form.
        if (identifier == mImageInputName || tweakChannelName(identifier) == mImageInputName)
            return identifier;
    }
    return std::string();
}

void ParvexCmdClipSelect::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }

    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;
    const std::string identifier = findImageInput();
    if (identifier.empty()) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }

    // The clip is a still clip, as its popup offers: any other item (the material
    // itself, one of its output clips) would feed an output back into an input.
    CZtUser_Item clip;
    // An unset clip argument clears the input instead of failing; only a set argument naming
    // another type is refused.
    const bool hasClip = parseItemArgument(*this, 2, clip);
    if (hasClip && !isExactly(clip, "videoStill")) {
        refuseArguments(basic_Message());
        return;
    }

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    std::vector<TweakBase*> imageTweaks;
    for (TweakBase* tweak : registry->getTweaksFromParvex(mParvexName)) {
        if (tweak->inputInst() && tweak->inputInst()->mDesc.isImage())
            imageTweaks.push_back(tweak);
    }
    const TweakHasIdentifier matches(identifier);
    // position counts the image tweaks before the matching one. With no match it ends at their
    // count: three image tweaks, none matching, give 3.
    int position = 0;
    while (position < static_cast<int>(imageTweaks.size()) && !matches(imageTweaks[static_cast<size_t>(position)]))
        ++position;

    // The clip's link to this material goes after its links to other materials, which
    // stay: a still feeds every material that chose it.
    if (hasClip) {
        CZtUser_ItemGraph references;
        if (references.from(scene, "reference"))
            references.SetLink(clip, static_cast<int>(references.Forward(clip)), mItem, position);
    }
    // The registry is told even without a clip, and it gets the input name as given rather than
    // the resolved identifier.
    registry->addInputImage(clip, mParvexName, mImageInputName);

    CZtUser_ChannelWrite write;
    if (!write.from(mItem, 0.0))
        return;
    const std::string channel = tweakChannelName(identifier);
    write.Set(mItem, channel.c_str(), hasClip ? clip.GetIdentity() : std::string(kNoClip));
    // A new random value changes this channel on every run, even when the clip text written above
    // is unchanged.
    write.Set(mItem, "Vdl.Refresh", randInt());
}

ZtResult ParvexCmdClipSelect::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parseArgs())
        return ParvexArgumentsRefused;
    const std::string identifier = findImageInput();
    if (identifier.empty())
        return ZTRC_FAILED;

    std::string answer = kNoClip;
    std::string text;
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, tweakChannelName(identifier), text);
    CZtUser_Item clip;
    // Stored text that no longer names a clip referenced by the material leaves the answer at
    // "(none)".
    if (!text.empty() && findReferencedClip(mItem, text, clip) && clip.test())
        answer = clip.GetIdentity();

    CZtUser_ValueArray values(vaQuery);
    CZtUser_Value value;
    values.AddEmptyValue(value);
    value.SetString(answer.c_str());
    return ZT_OK;
}

unsigned ParvexCmdClipSelect::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdClipSelect::basic_Notifier(int index, std::string& name, std::string& args)
{
    return CZtBasicCommand::basic_Notifier(index, name, args);
}

bool ParvexCmdClipSelect::basic_ButtonName(std::string& name)
{
    // The button label is argument 1, the image input name.
    return dyna_String(1, name, "");
}

CZtImpl_UIValueHints* ParvexCmdClipSelect::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    // Argument 2 offers only still clips, the same type that cmd_Execute accepts.
    if (index == 2)
        return new StillItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}

/*
 * Handles the preset command for one material item. parse finds the item's key (the "pvxName"
 * channel, else its identity) and its PresetSelection in the static registry, and cmd_Execute
 * sends the integer choice to load, save or applyPreset. load reads a file into the key's list and
 * applies preset 0. save fills one preset from the registered graph and writes it with saveToFile.
 * The popup and the query read the same registry entry, so they show the latest list read and the
 * latest choice for that key.
 */
#include "ParvexCmdLoadPreset.h"

#include <sstream>

#include "CommandPattern.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
#include "zolt/ZoltReplaceFile.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

const char* const kSource = "ParvexCmdLoadPreset::cmd_Execute";

// Choices 0 and 1 are actions; choice 2 + n names preset n, so choice 4 applies preset 2.
enum PresetChoice : std::int64_t {
    LoadChoice = 0,
    SaveChoice = 1,
    FirstPresetChoice = 2,
};

} // namespace

std::map<std::string, PresetSelection> ParvexCmdLoadPreset::mPresetRegistry;

ParvexCmdLoadPreset::ParvexCmdLoadPreset()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("preset", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdLoadPreset::init_Type()
{
    registerParvexCommand<ParvexCmdLoadPreset>("parvex.loadpreset");
}

bool ParvexCmdLoadPreset::parse()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", mParvexName);
    // operator[] makes an empty entry on first use; std::map nodes never move, so this pointer and
    // the popup's stay valid while the entry exists.
    mSelection = &mPresetRegistry[mParvexName];
    return true;
}

void ParvexCmdLoadPreset::fail(const std::string& reason)
{
    basic_Message().SetCode(ZTRC_FAILED);
    ParvexLog().Error(reason, kSource);
}

void ParvexCmdLoadPreset::refusePath(const std::string& what, const std::string& path)
{
    refuseArguments(basic_Message());
    ParvexLog().Error(what + shownPath(path) + ": " + pathWithZeroByteReason, kSource);
}

void ParvexCmdLoadPreset::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse()) {
        refuseArguments(basic_Message());
        return;
    }

    const std::int64_t choice = dyna_Int(1, 0);
    // With 3 presets, holdsPreset(choice - 2) accepts choices 2 to 4; choice 5 gives index 3 and
    // choice -1 gives index -3, and both are refused.
    if (choice != LoadChoice && choice != SaveChoice && !holdsPreset(choice - FirstPresetChoice)) {
        // A choice that names no preset is no choice: the last one stays.
        refuseArguments(basic_Message());
        ParvexLog().Error(noPresetReason(choice), kSource);
        return;
    }
    // The choice is recorded before the action runs, so it stays recorded even when the dialog
    // returns no path or the read fails.
    mSelection->mSelected = choice;
    if (choice == LoadChoice)
        load();
    else if (choice == SaveChoice)
        save();
    else
        applyPreset(choice - FirstPresetChoice);
}

bool ParvexCmdLoadPreset::holdsPreset(std::int64_t index) const
{
    return index >= 0 && index < static_cast<std::int64_t>(mSelection->mPresets.size());
}

std::string ParvexCmdLoadPreset::noPresetReason(std::int64_t choice) const
{
    const size_t count = mSelection->mPresets.size();
    if (count == 0)
        return "no preset " + std::to_string(choice)
            + ": no presets file was read for the item (choice 0 reads one)";
    // With 3 presets the reason reads "choices 2 to 4".
    return "no preset " + std::to_string(choice) + ": the presets file read last gives choices 2 to "
        + std::to_string(count + FirstPresetChoice - 1);
}

void ParvexCmdLoadPreset::load()
{
    const std::string path = ZoltDialog::fileOpenDialog("Load a parvex preset", "Parvex Preset", "pvxprs");
    // An empty path ends the command with no error code set and nothing changed.
    if (path.empty())
        return;
    if (holdsZeroByte(path)) {
        refusePath("cannot read the presets file ", path);
        return;
    }
    std::string reason;
    if (!loadPresets(path, mSelection->mPresets, reason)) {
        fail(reason);
        return;
    }
    // Only reached after loadPresets has replaced the list, so preset 0 is the first preset of the
    // file just read.
    applyPreset(0);
}

void ParvexCmdLoadPreset::save()
{
    Parvora::GraphInstance* graph = ParvexRegistry::getInstance()->getParvexFromName(mParvexName);
    if (!graph) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    // A material whose inputs all hold their defaults gives a preset of no values: the
    // file the user asked for, which loads back as a preset that changes nothing.
    Parvora::vector<Parvora::Preset> presets(1);
    // The preset is filled before the dialog opens; with no registered graph the command fails
    // without asking for a path.
    presets[0].fill(*graph);

    const std::string path = ZoltDialog::saveFileDialog("Save a parvex preset", "Parvex Preset", "pvxprs");
    if (path.empty())
        return;
    if (holdsZeroByte(path)) {
        refusePath("cannot write the presets file ", path);
        return;
    }
    std::ostringstream document;
    document << presets;
    std::string reason;
    if (!saveToFile(path, document.str(), reason))
        fail(reason);
}

void ParvexCmdLoadPreset::applyPreset(std::int64_t index)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    Parvora::GraphInstance* graph = registry->getParvexFromName(mParvexName);
    if (!graph || !holdsPreset(index))
        return;
    // The graph is changed first, then the registry's tweaks for the key are synced, then the item
    // is refreshed.
    mSelection->mPresets[static_cast<size_t>(index)].apply(*graph, Parvora::Preset::KeepOthers);
    registry->syncTweaks(mParvexName);
    refreshParvexItem(mItem);
}

bool ParvexCmdLoadPreset::loadPresets(const std::string& path, Parvora::vector<Parvora::Preset>& presets,
    std::string& reason)
{
    // loadFile returns no bytes on failure; an empty file also gives no bytes and is reported as
    // unreadable with whatever reason loadFile gave.
    std::vector<std::uint8_t> bytes = loadFile(path, reason);
    if (bytes.empty()) {
        reason = "cannot read the presets file " + path + ": " + reason;
        return false;
    }
    // The parser reads a zero-terminated text.
    bytes.push_back(0);
    Parvora::vector<Parvora::Preset> read;
    // Parsing into a local list means a parse failure leaves the caller's presets untouched.
    if (!Parvora::parsePresets(read, reinterpret_cast<const char*>(bytes.data()))) {
        reason = "no preset could be read from " + path;
        return false;
    }
    presets = std::move(read);
    return true;
}

bool ParvexCmdLoadPreset::saveToFile(const std::string& path, const std::string& text, std::string& reason)
{
    std::string why;
    const bool written = ReplaceUserFile(path, [&text](int fd) { return filewrite::writeAll(fd, text); }, &why);
    if (!written)
        reason = "cannot write the presets file " + path + ": " + why;
    return written;
}

ZtResult ParvexCmdLoadPreset::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parse())
        return ParvexArgumentsRefused;
    // Answers the key's last executed choice, which is 0 for an entry that was never executed.
    return answerQueryInt(vaQuery, static_cast<int>(mSelection->mSelected));
}

unsigned ParvexCmdLoadPreset::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdLoadPreset::basic_ButtonName(std::string& name)
{
    name = "Parvex Presets";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdLoadPreset::atrui_UIValue(unsigned index)
{
    if (index != 1 || !parse())
        return nullptr;
    // Only argument 1, the preset choice, gets a popup; any other index gets no hints.
    return new PresetPopup(&mSelection->mPresets);
}

void ParvexCmdLoadPreset::PresetPopup::UpdateLists()
{
    // The two action entries come first, so popup entry 2 + n is preset n, matching the choice
    // numbers.
    mUserNames.push_back("Load presets...");
    mUserNames.push_back("Save presets...");
    for (const Parvora::Preset& preset : *mPresets)
        mUserNames.push_back(preset.mLabel.c_str());
}

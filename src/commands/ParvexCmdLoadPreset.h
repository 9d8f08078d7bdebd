#pragma once
// "parvex.loadpreset": input presets of a material item. Its integer argument chooses
// what happens: 0 loads the presets of a presets file for the item and applies the
// first, 1 saves the item's non-default input values as a presets file of one preset,
// 2 + n applies the item's preset n; a choice that names no preset (before any presets
// file was read, past the list, below 0) is refused (0x80000003) with the reason in the
// log, and the last choice stays. A material whose inputs all hold their defaults saves
// a preset of no values. A chosen path with a zero byte is refused (0x80000003) with the
// reason in the log, and nothing is read or written. The presets read for each item are kept by the
// item's key for as long as the library is loaded; they are not stored in the scene.

#include <cstdint>
#include <map>
#include <string>

#include <parvex/framework/memory.h>
#include <parvex/framework/preset.h>

#include "zolt/sdk.h"

// The presets read for one key and the argument of the key's latest execution.
struct PresetSelection {
    Parvora::vector<Parvora::Preset> mPresets;
    std::int64_t mSelected = 0;
};

class ParvexCmdLoadPreset : public CZtBasicCommand {
public:
    // "Load presets...", "Save presets..." and the label of each preset of a list.
    class PresetPopup : public CZtUIListPopup {
    public:
        explicit PresetPopup(const Parvora::vector<Parvora::Preset>* presets) : mPresets(presets) {}
        void UpdateLists() override;

    private:
        // Not owned: a list of the preset registry, whose entries never move or go.
        const Parvora::vector<Parvora::Preset>* mPresets;
    };

    ParvexCmdLoadPreset();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item with an identity; fills the members and makes
    // the key's registry entry when there is none.
    bool parse();

    // Reads the presets of the file at path into presets, in place of what it held;
    // false with the reason, the list unchanged, when the file cannot be read or holds
    // no readable preset.
    static bool loadPresets(const std::string& path, Parvora::vector<Parvora::Preset>& presets,
        std::string& reason);
    // Writes the text at path through a new file beside it renamed over it
    // (ReplaceUserFile). False with the reason when the file cannot be written or path is
    // refused (a zero byte, a symbolic link, anything else that is not a regular file);
    // what is already there is left as it was.
    static bool saveToFile(const std::string& path, const std::string& text, std::string& reason);

    // Presets by item key.
    static std::map<std::string, PresetSelection> mPresetRegistry;

private:
    void load();
    void save();
    void applyPreset(std::int64_t index);
    // Whether the item's list holds preset index (from 0).
    bool holdsPreset(std::int64_t index) const;
    // Why a choice naming no preset is refused.
    std::string noPresetReason(std::int64_t choice) const;
    // Reports a failure on the command and in the log.
    void fail(const std::string& reason);
    // Refuses a chosen path that holds a zero byte (0x80000003), the reason in the log.
    void refusePath(const std::string& what, const std::string& path);

    std::string mParvexName;
    PresetSelection* mSelection = nullptr;
    CZtUser_Item mItem;
};

#pragma once
// "parvex.combobox": sets an integer input whose description lists labelled choices.
// The argument is the position of the choice in that list; the input takes that
// choice's value, its channel follows, and the item evaluates again. The query answers
// the position of the input's current value (-1 when no choice holds it), and the
// popup lists the choices' texts. Inputs of other types are refused.

#include <string>

#include "zolt/sdk.h"

class TweakBase;

class ParvexInput_ComboBox : public CZtBasicCommand {
public:
    // The texts of the input's choices, in the description's order. It keeps the key
    // and the input identifier, not the tweak, and finds the tweak on every update, so
    // a popup that outlives the tweak lists nothing.
    class ComboBoxPopup : public CZtUIListPopup {
    public:
        ComboBoxPopup(const std::string& key, const std::string& identifier)
            : mParvexName(key), mIdentifier(identifier)
        {
        }
        void UpdateLists() override;

    private:
        std::string mParvexName;
        std::string mIdentifier;
    };

    ParvexInput_ComboBox();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item whose entry has a tweak for the single-integer
    // input that argument 1 names; fills the members (mComboBoxIndex: the input's value).
    bool parse();

private:
    // The tweak of the input that argument 1 names under the key; null when none.
    TweakBase* findTweak() const;

    std::string mIdentity;
    std::string mParvexName;
    int mComboBoxIndex = 0;
    CZtUser_Item mItem;
};

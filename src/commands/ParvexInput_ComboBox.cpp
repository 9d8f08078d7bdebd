/*
 * Registers "parvex.combobox", whose arguments are an item, an input identifier, a button label
 * and a choice position. parse resolves the item's identity and registry key, then finds the tweak
 * through findTweak. findTweak reads the key that parse stores in mParvexName, so parse must run
 * first. Execution maps the position to the choice's value, sets that value on the integer input,
 * syncs the key's tweaks and refreshes the item. The query maps the stored value back to a
 * position.
 */
#include "ParvexInput_ComboBox.h"

#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/parvex_engine.h>

#include "CommandPattern.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

using IntegerInput = Parvora::InputInstanceNumerical<int>;
using IntegerDesc = Parvora::InputDescNumerical<int>;

// The tweak's input as a single integer; null for any other kind.
IntegerInput* integerInput(TweakBase* tweak)
{
    // The declared input type is checked before the cast, so a non-integer input yields null
    // without a cast attempt.
    if (!tweak || !tweak->inputInst() || tweak->inputInst()->mDesc.mType != InputType_Integer)
        return nullptr;
    return dynamic_cast<IntegerInput*>(tweak->inputInst());
}

const IntegerDesc* integerDesc(TweakBase* tweak)
{
    IntegerInput* input = integerInput(tweak);
    // The description is the input's own mDesc, cast to the numerical form; a null input gives
    // null.
    return input ? dynamic_cast<const IntegerDesc*>(&input->mDesc) : nullptr;
}

} // namespace

ParvexInput_ComboBox::ParvexInput_ComboBox()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("TweakName", "string");
    dyna_Add("TweakLabel", "string");
    dyna_Add("comboBoxIndex", "integer");
    // Argument 3, the choice position, is the one the query answers.
    basic_SetFlags(3, ParvexArgFlagsQuery);
}

void ParvexInput_ComboBox::init_Type()
{
    registerParvexCommand<ParvexInput_ComboBox>("parvex.combobox");
}

TweakBase* ParvexInput_ComboBox::findTweak() const
{
    std::string identifier;
    // A missing identifier is looked up as "".
    dyna_String(1, identifier, "");
    return ParvexRegistry::getInstance()->getTweak(mParvexName, identifier);
}

bool ParvexInput_ComboBox::parse()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mIdentity = mItem.GetIdentity();
    if (mIdentity.empty())
        return false;
    // This must be set before findTweak, which looks the tweak up under it.
    mParvexName = readParvexName(mItem);
    // Only an integer input with combo-box items is a combo box.
    IntegerInput* input = integerInput(findTweak());
    const IntegerDesc* desc = integerDesc(findTweak());
    if (!input || !desc || desc->mGuiComboBoxItems.empty())
        return false;
    // This keeps the input's value, not a list position; cmd_Query converts it.
    mComboBoxIndex = input->getValue();
    return true;
}

void ParvexInput_ComboBox::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse()) {
        refuseArguments(basic_Message());
        return;
    }

    TweakBase* tweak = findTweak();
    const auto& items = integerDesc(tweak)->mGuiComboBoxItems;
    const int position = dyna_Int(3, 0);
    // A position outside the list names no entry: the argument is refused, as an input
    // the command cannot serve is.
    if (position < 0 || position >= static_cast<int>(items.size())) {
        refuseArguments(basic_Message());
        return;
    }
    // The value set is the choice's first member, not the position. With choices (0,"Low") and
    // (2,"High"), position 1 sets 2.
    integerInput(tweak)->setValue(items[static_cast<size_t>(position)].first);

    // The input changes first, then the key's tweaks are synced, then the item refreshes.
    ParvexRegistry::getInstance()->syncTweaks(mParvexName);
    refreshParvexItem(mItem);
}

ZtResult ParvexInput_ComboBox::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parse())
        return ParvexArgumentsRefused;
    const auto& items = integerDesc(findTweak())->mGuiComboBoxItems;
    int position = -1;
    // With duplicate values the first matching choice wins. In the example above, value 2 answers
    // 1, and a value no choice holds answers -1.
    for (size_t i = 0; i < items.size() && position < 0; ++i) {
        if (items[i].first == mComboBoxIndex)
            position = static_cast<int>(i);
    }
    return answerQueryInt(vaQuery, position);
}

unsigned ParvexInput_ComboBox::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexInput_ComboBox::basic_ButtonName(std::string& name)
{
    // The button is always there; it is empty when no label is given.
    dyna_String(2, name, "");
    return true;
}

CZtImpl_UIValueHints* ParvexInput_ComboBox::atrui_UIValue(unsigned index)
{
    // The popup needs a successful parse, because the key it is built with comes from parse.
    if (index != 3 || !parse())
        return nullptr;
    std::string identifier;
    dyna_String(1, identifier, "");
    return new ComboBoxPopup(mParvexName, identifier);
}

void ParvexInput_ComboBox::ComboBoxPopup::UpdateLists()
{
    TweakBase* tweak = ParvexRegistry::getInstance()->getTweak(mParvexName, mIdentifier);
    // When the tweak is gone or is no integer input, the popup lists nothing.
    if (const IntegerDesc* desc = integerDesc(tweak)) {
        for (const auto& item : desc->mGuiComboBoxItems)
            mUserNames.push_back(item.second.c_str());
    }
}

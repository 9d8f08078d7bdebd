#pragma once
// The popups of item arguments: the host offers the scene's items for which ItemTest
// answers true. Each menu looks its item type up by name once, when it is made.

#include "zolt/sdk.h"

// Material items: items of the type "material.ParvexMaterial" or "Parvex".
class ParvexItemChoiceMenu : public CZtDynamicUIValue {
public:
    ParvexItemChoiceMenu();
    unsigned Flags() override { return 0x18u; }
    bool ItemTest(CZtUser_Item& item) override;

private:
    int mItemType;
};

// Still clips: items of exactly the type "videoStill".
class StillItemChoiceMenu : public CZtDynamicUIValue {
public:
    StillItemChoiceMenu();
    unsigned Flags() override { return 0x18u; }
    bool ItemTest(CZtUser_Item& item) override;

private:
    int mItemType;
};

// Shader groups: items of exactly the type "mask".
class MatItemChoiceMenu : public CZtDynamicUIValue {
public:
    MatItemChoiceMenu();
    unsigned Flags() override { return 0x18u; }
    bool ItemTest(CZtUser_Item& item) override;

private:
    int mItemType;
};

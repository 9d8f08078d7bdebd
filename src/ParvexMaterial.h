#pragma once
// The instance of a material item ("Parvex"): registers the item's material again after
// a scene load, removes the item's entry from the registry when the item goes away, and
// serves the item's properties form as a list of host command lines, rebuilt on every
// request.

#include <string>
#include <vector>

#include "zolt/sdk.h"

class ParvexMaterial : public CZtImpl_PackageInstance, public CZtImpl_UIValueHints {
public:
    // Registers the one factory as server and as spawner "ParvexMaterial"
    // (PackageInstance, UIValueHints, StaticDesc).
    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pins_Initialize(zolt::Item* item, zolt::Item* super) override;
    void pins_Cleanup() override;
    ZtResult pins_AfterLoad() override;
    void pins_Doomed() override;

    unsigned uiv_Flags() override;
    unsigned uiv_PopCount() override;
    const char* uiv_PopUserName(unsigned index) override;
    const char* uiv_PopInternalName(unsigned index) override;
    ZtResult uiv_PopToolTip(unsigned index, const char** tip) override;
    ZtResult uiv_PopIconSize(int* w, int* h) override;
    ZtResult uiv_FormCommandListCount(int* count) override;
    ZtResult uiv_FormCommandListByIndex(int index, const char** command) override;

    // The item's form command list: the load and shading-mode lines, then, for an item
    // whose material is registered, the general, output and input lines.
    std::vector<std::string> setupUI(std::string identity);

    const CZtUser_Item& item() const { return mItem; }

private:
    CZtUser_Item mItem;
    std::string mParvexName;
    std::vector<std::string> mFormCommands;
};

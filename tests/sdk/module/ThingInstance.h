#pragma once
// The instance of a "TestThing" item: records its lifecycle calls, fails its
// after-load with 0x80000055 (thrown) when its "testLabel" reads "fail-load", and
// serves a form of two lines, rebuilt on every request.

#include <string>
#include <vector>

#include "zolt/sdk.h"

namespace testmodule {

class ThingInstance : public CZtImpl_PackageInstance, public CZtImpl_UIValueHints {
public:
    static void init_Type();
    static ZtTagInfoDesc descInfo[];

    ZtResult pins_Initialize(zolt::Item* item, zolt::Item* super) override;
    void pins_Cleanup() override;
    ZtResult pins_AfterLoad() override;
    void pins_Doomed() override;

    unsigned uiv_Flags() override { return ZT_UIVALUE_FORMLIST; }
    ZtResult uiv_FormCommandListCount(int* count) override;
    ZtResult uiv_FormCommandListByIndex(int index, const char** command) override;

private:
    void buildForm();

    CZtUser_Item mItem;
    std::vector<std::string> mForm;
};

} // namespace testmodule

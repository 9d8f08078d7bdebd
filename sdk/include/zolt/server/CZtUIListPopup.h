#pragma once
// A popup of three string lists: user names, internal names and tool tips. Each time
// the host counts the entries, the lists are emptied and UpdateLists fills them again,
// so the popup shows the state of the moment. A user name past the end reads
// "*O*O*B*"; an internal name past the end of its list is the user name at that index.

#include <string>
#include <vector>

#include "zolt/server/UIValueHints.h"

class CZtUIListPopup : public CZtImpl_UIValueHints {
public:
    // Fills the lists (they are empty when it is called).
    virtual void UpdateLists() = 0;

    unsigned uiv_Flags() override { return ZT_UIVALUE_POPUP; }
    unsigned uiv_PopCount() override;
    const char* uiv_PopUserName(unsigned index) override;
    const char* uiv_PopInternalName(unsigned index) override;
    // ZTRC_NOTFOUND past the end of the tool-tip list.
    ZtResult uiv_PopToolTip(unsigned index, const char** tip) override;

protected:
    std::vector<std::string> mUserNames;
    std::vector<std::string> mInternalNames;
    std::vector<std::string> mToolTips;
};

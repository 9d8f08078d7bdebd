/*
 * Serves popup entries from three string lists that UpdateLists refills on each count request, so
 * uiv_PopCount must run before names or tips are read.
 */
#include "zolt/server/CZtUIListPopup.h"

namespace {

// Returned for an out-of-range name instead of null.
const char* const kOutOfBounds = "*O*O*B*";

} // namespace

unsigned CZtUIListPopup::uiv_PopCount()
{
    mUserNames.clear();
    mInternalNames.clear();
    mToolTips.clear();
    UpdateLists();
    return static_cast<unsigned>(mUserNames.size());
}

const char* CZtUIListPopup::uiv_PopUserName(unsigned index)
{
    if (index < mUserNames.size())
        return mUserNames[index].c_str();
    return kOutOfBounds;
}

const char* CZtUIListPopup::uiv_PopInternalName(unsigned index)
{
    if (index < mInternalNames.size())
        return mInternalNames[index].c_str();
    // Falls back to the user name, which is the out-of-bounds marker past the end.
    return uiv_PopUserName(index);
}

ZtResult CZtUIListPopup::uiv_PopToolTip(unsigned index, const char** tip)
{
    if (index >= mToolTips.size())
        return ZTRC_NOTFOUND;
    *tip = mToolTips[index].c_str();
    return ZT_OK;
}

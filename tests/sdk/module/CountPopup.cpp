#include "CountPopup.h"

#include "ModuleEvents.h"

namespace testmodule {

void CountPopup::UpdateLists()
{
    // Entries are appended to what the lists hold: a base that did not empty them
    // first would show each entry twice.
    mUserNames.push_back("One");
    mUserNames.push_back("Two");
    mUserNames.push_back("Three");
    mInternalNames.push_back("one");
    mInternalNames.push_back("two");
    mToolTips.push_back("The first");
    Record("popup update");
}

} // namespace testmodule

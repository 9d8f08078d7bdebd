/*
 * Passes test replacements for setting the modes and access lists of saved files to the host.
 */
#include "zolt/core/SavedFileModes.h"

#include "ReplaceFile.h"

namespace zolt {

void setSavedFileModeSetterForTests(SavedFileModeSetter setter)
{
    host::SetModeSetterForTests(setter);
}

void setSavedFileAccessListSetterForTests(SavedFileAccessListSetter setter)
{
    host::SetAccessListSetterForTests(setter);
}

} // namespace zolt

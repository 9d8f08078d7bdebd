#include "SignalStop.h"

#include "filewrite/FilesBeingWritten.h"
#include "filewrite/SignalStop.h"

namespace pvx::pack {

// The packer's copy of filewrite holds its own record of the new files being written; a
// signal removes the recorded ones.

bool stopOnSignals()
{
    return filewrite::stopOnSignals(&filewrite::removeRecorded);
}

filewrite::Temporaries temporariesRemovedOnSignals()
{
    return filewrite::recordedTemporaries();
}

} // namespace pvx::pack

// pvxar-pack's way of writing an archive, stopped in the middle: takes the stop signals as
// the packer does (stopOnSignals), then replaces OUTPUT through the packer's temporaries
// with a write that prints "writing" once part of the file is written and then waits until
// its standard input ends, so that a test decides when the signal comes.
//   usage: pvxar_pack_stop_probe OUTPUT
#include "SignalStop.h"

#include "filewrite/FileWrite.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (!pvx::pack::stopOnSignals())
        return 3;
    const auto write = [](int fd) {
        if (!filewrite::writeAll(fd, "PVXA part of an archive"))
            return false;
        std::puts("writing");
        std::fflush(stdout);
        char byte;
        while (::read(0, &byte, 1) > 0)
            continue;
        return true;
    };
    return filewrite::replaceFileWith(argv[1], write, pvx::pack::temporariesRemovedOnSignals()) ? 0 : 1;
}

// pvxar-pack DESCRIPTION.xml RECIPES.xml OUTPUT.pvxar
// Builds a material archive from a "pvxdescription" document and the recipes of its outputs.
#include "AssemblyBuilder.h"
#include "PackError.h"
#include "SignalStop.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const char* const kUsage =
    "usage: pvxar-pack DESCRIPTION.xml RECIPES.xml OUTPUT.pvxar\n"
    "       pvxar-pack --help | --version\n"
    "Builds a material archive from a \"pvxdescription\" document and the recipes of its outputs.\n"
    "Exit codes: 0 done, 1 malformed input or a failed write, 2 wrong usage or an unusable input path.\n";

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("pvxar-pack %s\n", PVXAR_PACK_VERSION);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0')
        {
            std::fprintf(stderr, "pvxar-pack: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc != 4)
    {
        std::fprintf(stderr, "pvxar-pack: expected 3 arguments, got %d\n%s", argc - 1, kUsage);
        return 2;
    }
    // From here on SIGINT, SIGTERM and SIGHUP remove the archive being written before they
    // end the packer.
    pvx::pack::stopOnSignals();
    try
    {
        pvx::pack::packArchive(argv[1], argv[2], argv[3]);
    }
    catch (const pvx::pack::InputPathError& error)
    {
        std::fprintf(stderr, "pvxar-pack: %s\n", error.what());
        return 2;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "pvxar-pack: %s\n", error.what());
        return 1;
    }
    return 0;
}

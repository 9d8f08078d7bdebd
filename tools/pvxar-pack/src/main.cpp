// pvxar-pack DESCRIPTION.xml RECIPES.xml OUTPUT.pvxar
// Builds a material archive from a "pvxdescription" document and the recipes of its outputs.
#include "AssemblyBuilder.h"
#include "PackError.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: pvxar-pack DESCRIPTION.xml RECIPES.xml OUTPUT.pvxar\n");
        return 2;
    }
    try
    {
        pvx::pack::packArchive(argv[1], argv[2], argv[3]);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "pvxar-pack: %s\n", error.what());
        return 1;
    }
    return 0;
}

#pragma once
// The archive a benchmark measures: packed from its description and recipes in a new
// temporary folder, which the benchmark removes when done.

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "AssemblyBuilder.h"

// Packs folder/NAME.pvxar from the texts; false (with the reason on standard error,
// after "PROGRAM: ") when no temporary folder can be made.
inline bool packBenchArchive(const char* program, const std::string& name, const char* xml, const char* recipes,
    std::string& folder, std::string& archive)
{
    char folderName[] = "/tmp/parvex-bench-XXXXXX";
    if (!mkdtemp(folderName)) {
        std::perror((std::string(program) + ": mkdtemp").c_str());
        return false;
    }
    folder = folderName;
    archive = folder + "/" + name + ".pvxar";
    std::ofstream(folder + "/" + name + ".xml") << xml;
    std::ofstream(folder + "/" + name + ".recipes.xml") << recipes;
    pvx::pack::packArchive(folder + "/" + name + ".xml", folder + "/" + name + ".recipes.xml", archive);
    return true;
}

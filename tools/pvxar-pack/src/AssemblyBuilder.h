#pragma once

#include "PackageDescription.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/Recipe.h"

#include <map>
#include <string>
#include <vector>

namespace pvx::pack {

// Joins a description and the recipes of its outputs into an assembly. Every input a
// recipe reads, and the graph's "$outputsize", must list the output in "alteroutputs",
// otherwise a changed value would never recompute it: such a gap throws PackError.
format::Assembly buildAssembly(const PackageDescription& description,
                               const std::map<uint32_t, format::Recipe>& recipes);

// Reads both files and writes the archive over the output in one step; throws PackError, or
// InputPathError for an input that cannot be read or an output that names an input.
void packArchive(const std::string& descriptionPath, const std::string& recipesPath, const std::string& outputPath);

} // namespace pvx::pack

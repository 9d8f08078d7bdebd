#pragma once

#include "PackageDescription.h"
#include "pvx/format/Recipe.h"

#include <map>
#include <string>

namespace pvx::pack {

// Reads a "pvxrecipes" document: one <recipe output="UID" pattern="NAME" [height="UID"]>
// per output, with <param name="NAME" value="a,b,c,d"/> or
// <param name="NAME" input="IDENTIFIER" [scale="S"]/> children. Inputs are looked up in the
// output's graph, then among the global inputs, and stored by uid. A pattern that needs a
// height takes a copy of the recipe of the output named by "height" (same graph).
// Throws PackError naming `fileName` and the line.
std::map<uint32_t, format::Recipe> readRecipes(const std::string& xml, const std::string& fileName,
                                               const PackageDescription& description);

} // namespace pvx::pack

#include "AssemblyBuilder.h"

#include "PackError.h"
#include "RecipeReader.h"
#include "pvx/format/ArchiveContainer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pvx::pack {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PackError(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool alters(const DescInput& input, uint32_t output)
{
    return std::find(input.alteredOutputs.begin(), input.alteredOutputs.end(), output) != input.alteredOutputs.end();
}

const DescInput& inputByUid(const PackageDescription& description, uint32_t uid)
{
    for (const DescInput& input : description.inputs)
        if (input.uid == uid)
            return input;
    throw PackError("input uid " + std::to_string(uid) + " is not described");
}

} // namespace

format::Assembly buildAssembly(const PackageDescription& description,
                               const std::map<uint32_t, format::Recipe>& recipes)
{
    format::Assembly assembly;
    assembly.asmUid = description.asmUid;
    for (const DescInput& input : description.inputs)
        assembly.inputs.push_back({input.uid, input.type, input.identifier, input.defaultValue});

    for (const DescOutput& output : description.outputs)
    {
        const format::Recipe& recipe = recipes.at(output.uid);
        std::vector<uint32_t> read;
        format::forEachInputParam(recipe, [&](const format::ParamSource& param, const format::ParamInfo&) {
            read.push_back(param.input);
        });
        const DescInput* size = description.findInput(output.graph, "$outputsize");
        if (size && size->type != uint32_t(format::InputType::Integer2))
            throw PackError("\"$outputsize\" of output \"" + output.identifier + "\" must have type 8");
        if (size)
            read.push_back(size->uid);
        for (uint32_t uid : read)
        {
            const DescInput& input = inputByUid(description, uid);
            if (!alters(input, output.uid))
                throw PackError("input \"" + input.identifier + "\" drives output \"" + output.identifier +
                                "\" but its \"alteroutputs\" does not list " + std::to_string(output.uid));
        }
        assembly.outputs.push_back({output.uid, output.format, output.mipmaps, output.identifier, recipe,
                                    size != nullptr, size ? size->uid : 0});
    }
    return assembly;
}

void packArchive(const std::string& descriptionPath, const std::string& recipesPath, const std::string& outputPath)
{
    std::string xml = readFile(descriptionPath);
    if (xml.find('\0') != std::string::npos)
        throw PackError(descriptionPath + ": holds a NUL byte");
    PackageDescription description = readDescription(xml, descriptionPath);
    std::map<uint32_t, format::Recipe> recipes = readRecipes(readFile(recipesPath), recipesPath, description);
    format::Assembly assembly = buildAssembly(description, recipes);
    std::vector<uint8_t> archive = format::writeArchive(xml, format::writeAssembly(assembly));

    std::ofstream file(outputPath, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size())))
        throw PackError(outputPath + ": cannot be written");
}

} // namespace pvx::pack

/*
 * Turns a checked description and the recipes read against it into a format::Assembly, then writes
 * that with the description text as one archive. packArchive runs the steps in the order they
 * need: it refuses an output that is an input, reads both files whole and rejects NUL bytes. It
 * then parses the description, then the recipes, which are checked against it, and then builds the
 * assembly. buildAssembly copies every input. For each output it gathers the input uids its recipe
 * reads, plus the graph's "$outputsize", and requires each such input to list that output in
 * "alteroutputs".
 */
#include "AssemblyBuilder.h"

#include "PackError.h"
#include "PackFiles.h"
#include "RecipeReader.h"
#include "pvx/format/ArchiveContainer.h"

#include <algorithm>

namespace pvx::pack {

namespace {

// True when the output's uid appears anywhere in the input's "alteroutputs" list.
bool alters(const DescInput& input, uint32_t output)
{
    return std::find(input.alteredOutputs.begin(), input.alteredOutputs.end(), output) != input.alteredOutputs.end();
}

// Searches the inputs in description order. A recipe that reads a uid no input has is reported at
// the output's line, since that output's recipe refers to it.
const DescInput& inputByUid(const PackageDescription& description, uint32_t uid, const DescOutput& output)
{
    for (const DescInput& input : description.inputs)
        if (input.uid == uid)
            return input;
    throw PackError(description.where(output.line) + ": the recipe of output \"" + output.identifier +
                    "\" reads input uid " + std::to_string(uid) + ", which is not described");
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
        // at() throws std::out_of_range for an output without a recipe; readRecipes already
        // refuses any described output that lacks one.
        const format::Recipe& recipe = recipes.at(output.uid);
        std::vector<uint32_t> read;
        // Collects the uid of every parameter bound to an input; a uid read twice is only checked
        // twice below.
        format::forEachInputParam(recipe, [&](const format::ParamSource& param, const format::ParamInfo&) {
            read.push_back(param.input);
        });
        // Looked up like a recipe input: the output's own graph first, then the global inputs.
        const DescInput* size = description.findInput(output.graph, "$outputsize");
        if (size && size->type != uint32_t(format::InputType::Integer2))
            throw PackError(description.where(size->line) + ": \"$outputsize\" of output \"" + output.identifier +
                            "\" must have type 8");
        if (size)
            read.push_back(size->uid);
        for (uint32_t uid : read)
        {
            const DescInput& input = inputByUid(description, uid, output);
            if (!alters(input, output.uid))
                throw PackError(description.where(input.line) + ": input \"" + input.identifier +
                                "\" drives output \"" + output.identifier +
                                "\" but its \"alteroutputs\" does not list " + std::to_string(output.uid));
        }
        // The last two fields say whether the graph has "$outputsize" and give its uid, which is 0
        // when there is none.
        assembly.outputs.push_back({output.uid, output.format, output.mipmaps, output.identifier, recipe,
                                    size != nullptr, size ? size->uid : 0});
    }
    return assembly;
}

namespace {

// A NUL would end the text early for every XML reader: refuse it where it is.
void refuseNul(const std::string& text, const std::string& path)
{
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw PackError(path + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(nul), '\n')) +
                        ": holds a NUL byte");
}

} // namespace

void packArchive(const std::string& descriptionPath, const std::string& recipesPath, const std::string& outputPath)
{
    // Checked by file identity before anything is read or written, so a failure here leaves every
    // file as it was.
    refuseOutputOverInputs(outputPath, {descriptionPath, recipesPath});
    const std::string xml = readInputFile(descriptionPath);
    const std::string recipesXml = readInputFile(recipesPath);
    refuseNul(xml, descriptionPath);
    refuseNul(recipesXml, recipesPath);
    // Parsed before the recipes, since readRecipes resolves outputs and inputs through the
    // description.
    PackageDescription description = readDescription(xml, descriptionPath);
    std::map<uint32_t, format::Recipe> recipes = readRecipes(recipesXml, recipesPath, description);
    format::Assembly assembly = buildAssembly(description, recipes);
    // Writing comes last, so an error in any earlier step leaves the old output untouched.
    writeFileReplacing(outputPath, format::writeArchive(xml, format::writeAssembly(assembly)));
}

} // namespace pvx::pack

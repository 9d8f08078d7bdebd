#pragma once

#include "pvx/format/ByteReader.h"
#include "pvx/format/ByteWriter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pvx::format {

using Float4 = std::array<float, 4>;

// The procedural patterns an output can compute.
enum class Pattern : uint32_t
{
    Constant = 0,
    Gradient = 1,
    Checker = 2,
    Tiles = 3,
    Noise = 4,
    Normal = 5,
    Image = 6
};

enum class ParamKind
{
    Value, // a float4 constant or the value of a numeric or string input
    Image  // an image input
};

struct ParamInfo
{
    const char* name;
    ParamKind kind;
    Float4 defaultValue;
};

struct PatternInfo
{
    Pattern pattern;
    const char* name;
    std::vector<ParamInfo> params;
    bool needsHeight; // a second recipe gives the height the pattern derives from
};

const std::vector<PatternInfo>& patternTable();
const PatternInfo* findPattern(uint32_t pattern);
const PatternInfo* findPattern(const std::string& name);
// Index of a parameter of the pattern, or -1.
int findParam(const PatternInfo& info, const std::string& name);

// Where one parameter's value comes from. For an input, `input` is an input uid inside an
// assembly and an input index inside an engine binary; the value is multiplied by `scale`.
struct ParamSource
{
    enum class Kind : uint32_t
    {
        Constant = 0,
        Input = 1
    };
    Kind kind = Kind::Constant;
    Float4 value{};
    uint32_t input = 0;
    float scale = 1.0f;

    bool operator==(const ParamSource& other) const;
};

// What one output computes: a pattern, one source per parameter of the pattern (in the
// table's order) and, for patterns that need one, the recipe of their height.
struct Recipe
{
    Pattern pattern = Pattern::Constant;
    std::vector<ParamSource> params;
    std::unique_ptr<Recipe> height;

    Recipe() = default;
    Recipe(const Recipe& other);
    Recipe& operator=(const Recipe& other);
    Recipe(Recipe&&) = default;
    Recipe& operator=(Recipe&&) = default;

    // A recipe of the pattern with every parameter at its default.
    static Recipe withDefaults(Pattern pattern);
    bool operator==(const Recipe& other) const;
};

void writeRecipe(ByteWriter& writer, const Recipe& recipe);
// Checks the pattern, the parameter count and the nesting (a height recipe has none).
bool readRecipe(ByteReader& reader, Recipe& recipe);

// Calls f(param, info) for every input-bound parameter of the recipe and of its height.
template <typename F> void forEachInputParam(Recipe& recipe, F&& f)
{
    const PatternInfo* info = findPattern(uint32_t(recipe.pattern));
    for (size_t i = 0; i < recipe.params.size(); ++i)
        if (recipe.params[i].kind == ParamSource::Kind::Input)
            f(recipe.params[i], info->params[i]);
    if (recipe.height)
        forEachInputParam(*recipe.height, f);
}

template <typename F> void forEachInputParam(const Recipe& recipe, F&& f)
{
    const PatternInfo* info = findPattern(uint32_t(recipe.pattern));
    for (size_t i = 0; i < recipe.params.size(); ++i)
        if (recipe.params[i].kind == ParamSource::Kind::Input)
            f(recipe.params[i], info->params[i]);
    if (recipe.height)
        forEachInputParam(static_cast<const Recipe&>(*recipe.height), f);
}

} // namespace pvx::format

/*
 * Describes the texture patterns a recipe may use, and reads and writes recipes. patternTable
 * lists each pattern with its name, its parameters in order with their kind and default, and
 * whether it needs a height recipe. The lookups, withDefaults and readRecipe all take parameter
 * order and count from this table. A recipe owns its optional height recipe through a pointer, so
 * copying and comparing recurse into it. The binary form is the pattern, the parameter count, each
 * parameter's kind, four value floats, input and scale, then a height flag and the nested height
 * recipe.
 */
#include "pvx/format/Recipe.h"

namespace pvx::format {

const std::vector<PatternInfo>& patternTable()
{
    // The table is a function-local static, built once on the first call. Only normal sets the
    // height flag.
    static const std::vector<PatternInfo> table = {
        {Pattern::Constant, "constant", {{"color", ParamKind::Value, {0.5f, 0.5f, 0.5f, 1}}}, false},
        {Pattern::Gradient,
         "gradient",
         {{"colorA", ParamKind::Value, {0, 0, 0, 1}},
          {"colorB", ParamKind::Value, {1, 1, 1, 1}},
          {"angle", ParamKind::Value, {0, 0, 0, 1}},
          {"offset", ParamKind::Value, {0, 0, 0, 1}}},
         false},
        {Pattern::Checker,
         "checker",
         {{"colorA", ParamKind::Value, {1, 1, 1, 1}},
          {"colorB", ParamKind::Value, {0, 0, 0, 1}},
          {"count", ParamKind::Value, {8, 8, 8, 1}}},
         false},
        {Pattern::Tiles,
         "tiles",
         {{"tile", ParamKind::Value, {0.55f, 0.25f, 0.18f, 1}},
          {"mortar", ParamKind::Value, {0.8f, 0.8f, 0.78f, 1}},
          {"count", ParamKind::Value, {4, 8, 0, 1}},
          {"gap", ParamKind::Value, {0.06f, 0.06f, 0.06f, 1}}},
         false},
        {Pattern::Noise,
         "noise",
         {{"colorA", ParamKind::Value, {0, 0, 0, 1}},
          {"colorB", ParamKind::Value, {1, 1, 1, 1}},
          {"scale", ParamKind::Value, {8, 8, 8, 1}},
          {"seed", ParamKind::Value, {0, 0, 0, 1}},
          {"octaves", ParamKind::Value, {4, 4, 4, 1}},
          {"offset", ParamKind::Value, {0, 0, 0, 1}}},
         false},
        // Format 0 has green toward the top of the picture (row 0), format 1 toward the bottom.
        {Pattern::Normal,
         "normal",
         {{"strength", ParamKind::Value, {0.1f, 0.1f, 0.1f, 1}}, {"format", ParamKind::Value, {0, 0, 0, 1}}},
         true},
        {Pattern::Image,
         "image",
         {{"image", ParamKind::Image, {0, 0, 0, 1}}, {"fallback", ParamKind::Value, {1, 0, 1, 1}}},
         false},
    };
    return table;
}

const PatternInfo* findPattern(uint32_t pattern)
{
    for (const PatternInfo& info : patternTable())
        if (uint32_t(info.pattern) == pattern)
            return &info;
    return nullptr;
}

const PatternInfo* findPattern(const std::string& name)
{
    for (const PatternInfo& info : patternTable())
        if (name == info.name)
            return &info;
    return nullptr;
}

// Answers the parameter's position within info.params, or -1 when no parameter has that name.
int findParam(const PatternInfo& info, const std::string& name)
{
    for (size_t i = 0; i < info.params.size(); ++i)
        if (name == info.params[i].name)
            return int(i);
    return -1;
}

bool ParamSource::operator==(const ParamSource& other) const
{
    return kind == other.kind && value == other.value && input == other.input && scale == other.scale;
}

// The height recipe is cloned rather than shared, so each copy owns its own chain.
Recipe::Recipe(const Recipe& other)
    : pattern(other.pattern), params(other.params), height(other.height ? new Recipe(*other.height) : nullptr)
{
}

Recipe& Recipe::operator=(const Recipe& other)
{
    if (this != &other)
    {
        pattern = other.pattern;
        params = other.params;
        height.reset(other.height ? new Recipe(*other.height) : nullptr);
    }
    return *this;
}

Recipe Recipe::withDefaults(Pattern pattern)
{
    Recipe recipe;
    recipe.pattern = pattern;
    // An unknown pattern leaves params empty. Otherwise each parameter's value starts at its table
    // default.
    if (const PatternInfo* info = findPattern(uint32_t(pattern)))
        for (const ParamInfo& param : info->params)
        {
            ParamSource source;
            source.value = param.defaultValue;
            recipe.params.push_back(source);
        }
    return recipe;
}

bool Recipe::operator==(const Recipe& other) const
{
    // Two heights are equal when both are absent, or when both are present and compare equal
    // recursively.
    if (pattern != other.pattern || params != other.params || bool(height) != bool(other.height))
        return false;
    return !height || *height == *other.height;
}

void writeRecipe(ByteWriter& writer, const Recipe& recipe)
{
    writer.u32(uint32_t(recipe.pattern));
    writer.u32(uint32_t(recipe.params.size()));
    for (const ParamSource& param : recipe.params)
    {
        writer.u32(uint32_t(param.kind));
        for (float component : param.value)
            writer.f32(component);
        writer.u32(param.input);
        writer.f32(param.scale);
    }
    writer.u8(recipe.height ? 1 : 0);
    if (recipe.height)
        writeRecipe(writer, *recipe.height);
}

namespace {

bool readRecipeAtDepth(ByteReader& reader, Recipe& recipe, int depth)
{
    uint32_t pattern = 0, count = 0;
    // 28 bytes is the fixed size of one parameter: kind, four floats, input and scale.
    if (!reader.u32(pattern) || !reader.count(count, 28))
        return false;
    const PatternInfo* info = findPattern(pattern);
    // The count must match the table exactly, so parameter i always lines up with info->params[i].
    if (!info || count != info->params.size())
        return false;
    recipe.pattern = Pattern(pattern);
    recipe.params.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        ParamSource& param = recipe.params[i];
        uint32_t kind = 0;
        reader.u32(kind);
        for (float& component : param.value)
            reader.f32(component);
        reader.u32(param.input);
        reader.f32(param.scale);
        // All fields are read before kind is checked. A short read leaves zeros behind, and the
        // final ok() test catches it.
        if (kind > 1)
            return false;
        param.kind = ParamSource::Kind(kind);
        // An image parameter has no constant form.
        if (info->params[i].kind == ParamKind::Image && param.kind != ParamSource::Kind::Input)
            return false;
    }
    uint8_t hasHeight = 0;
    // The flag must agree with the pattern: normal requires a height, and every other pattern
    // forbids one.
    if (!reader.u8(hasHeight) || hasHeight > 1 || bool(hasHeight) != info->needsHeight)
        return false;
    recipe.height.reset();
    if (hasHeight)
    {
        // Only one level of nesting is read. A height recipe whose pattern is normal would itself
        // need a height at depth 1 and is refused here, so a height recipe never uses the normal
        // pattern.
        if (depth > 0)
            return false;
        recipe.height = std::make_unique<Recipe>();
        if (!readRecipeAtDepth(reader, *recipe.height, depth + 1))
            return false;
    }
    return reader.ok();
}

} // namespace

bool readRecipe(ByteReader& reader, Recipe& recipe) { return readRecipeAtDepth(reader, recipe, 0); }

} // namespace pvx::format

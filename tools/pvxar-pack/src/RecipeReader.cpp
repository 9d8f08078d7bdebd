/*
 * Parses a "pvxrecipes" document into one format::Recipe per described output, keyed by output
 * uid. RecipeDocumentReader keeps a reference to the description, which must outlive it. It
 * resolves each <param> against the pattern's parameter list and the output's graph. read checks
 * each <recipe> as it comes and sets height references aside; only after every recipe is read does
 * it attach copies of the height recipes. It ends by requiring a recipe for every described
 * output.
 */
#include "RecipeReader.h"

#include "PackError.h"
#include "TextValues.h"
#include "XmlFileReader.h"

#include <tinyxml.h>

namespace pvx::pack {

namespace {

class RecipeDocumentReader : private XmlFileReader
{
public:
    RecipeDocumentReader(const std::string& fileName, const PackageDescription& description)
        : XmlFileReader(fileName), mDescription(description)
    {
    }

    std::map<uint32_t, format::Recipe> read(const std::string& xml);

private:
    void readParam(const TiXmlElement* element, const format::PatternInfo& info, int graph, format::Recipe& recipe);

    const PackageDescription& mDescription;
};

void RecipeDocumentReader::readParam(const TiXmlElement* element, const format::PatternInfo& info, int graph,
                                     format::Recipe& recipe)
{
    const char* name = element->Attribute("name");
    // findParam gives the parameter's index in info.params, and the same index selects the slot in
    // recipe.params; a missing name becomes -1 and is reported.
    int index = name ? format::findParam(info, name) : -1;
    if (index < 0)
        fail(element, std::string("pattern \"") + info.name + "\" has no parameter \"" + (name ? name : "") + "\"");
    const format::ParamInfo& param = info.params[size_t(index)];
    format::ParamSource& source = recipe.params[size_t(index)];
    const char* value = element->Attribute("value");
    const char* input = element->Attribute("input");
    // Exactly one of "value" and "input" must be given; both present or both absent is refused.
    if (bool(value) == bool(input))
        fail(element, std::string("parameter \"") + name + "\" needs either \"value\" or \"input\"");

    if (value)
    {
        // A constant is one to four numbers, and an image parameter refuses a constant whatever
        // its text.
        std::optional<format::Float4> parsed = parseFloat4(value);
        if (param.kind == format::ParamKind::Image)
            fail(element, std::string("parameter \"") + name + "\" takes an image input, not a value");
        if (!parsed)
            fail(element, std::string("value \"") + value + "\" is not one to four comma-separated numbers");
        source.kind = format::ParamSource::Kind::Constant;
        source.value = *parsed;
        return;
    }
    // Looked up in the output's graph first, then among the global inputs; the recipe keeps only
    // the uid.
    const DescInput* described = mDescription.findInput(graph, input);
    if (!described)
        fail(element, std::string("no input \"") + input + "\" in the output's graph");
    bool isImage = described->type == uint32_t(format::InputType::Image);
    // Image inputs and image parameters must go together: if one side is an image and the other is
    // not, it is refused.
    if (isImage != (param.kind == format::ParamKind::Image))
        fail(element, std::string("parameter \"") + name + (isImage ? "\" cannot take the image input \"" :
                                                                       "\" needs an image input, not \"") +
                          input + "\"");
    source.kind = format::ParamSource::Kind::Input;
    source.input = described->uid;
    if (const char* scale = element->Attribute("scale"))
    {
        std::optional<format::Float4> parsed = parseFloat4(scale);
        if (!parsed)
            fail(element, std::string("scale \"") + scale + "\" is not a number");
        // Only the first number of the scale is kept, so "2,3" passes and scales by 2.
        source.scale = (*parsed)[0];
    }
}

std::map<uint32_t, format::Recipe> RecipeDocumentReader::read(const std::string& xml)
{
    TiXmlDocument document;
    const TiXmlElement* root = parseRoot(document, xml, "pvxrecipes");

    std::map<uint32_t, format::Recipe> recipes;
    // Height references wait here until every recipe is read; the element is kept so a later error
    // has a line.
    std::map<uint32_t, std::pair<uint32_t, const TiXmlElement*>> heights; // output -> (height output, element)
    for (const TiXmlElement* element = root->FirstChildElement("recipe"); element;
         element = element->NextSiblingElement("recipe"))
    {
        // A missing "output" attribute is parsed as "", which parseUid refuses, so it fails like a
        // uid no output has.
        std::optional<uint32_t> uid = parseUid(element->Attribute("output") ? element->Attribute("output") : "");
        const DescOutput* output = uid ? mDescription.findOutput(*uid) : nullptr;
        if (!output)
            fail(element, "\"output\" must be the uid of an output of the description");
        if (recipes.count(*uid))
            fail(element, "output " + std::to_string(*uid) + " has a second recipe");
        const char* patternName = element->Attribute("pattern");
        const format::PatternInfo* info = patternName ? format::findPattern(std::string(patternName)) : nullptr;
        if (!info)
            fail(element, std::string("unknown pattern \"") + (patternName ? patternName : "") + "\"");

        // Starts from the pattern's defaults, so a non-image parameter without a <param> keeps its
        // default.
        format::Recipe recipe = format::Recipe::withDefaults(info->pattern);
        for (const TiXmlElement* param = element->FirstChildElement("param"); param;
             param = param->NextSiblingElement("param"))
            readParam(param, *info, output->graph, recipe);
        // An image parameter has no constant form: the linker refuses a recipe that leaves one out.
        for (size_t i = 0; i < info->params.size(); ++i)
            if (info->params[i].kind == format::ParamKind::Image &&
                recipe.params[i].kind != format::ParamSource::Kind::Input)
                fail(element, std::string("pattern \"") + info->name + "\" needs its parameter \"" +
                                  info->params[i].name + "\" bound to an image input");

        const char* height = element->Attribute("height");
        // A "height" attribute is needed exactly when the pattern needs a height.
        if (bool(height) != info->needsHeight)
            fail(element, std::string("pattern \"") + info->name +
                              (info->needsHeight ? "\" needs \"height\"" : "\" takes no \"height\""));
        if (height)
        {
            std::optional<uint32_t> heightUid = parseUid(height);
            const DescOutput* source = heightUid ? mDescription.findOutput(*heightUid) : nullptr;
            if (!source || source->graph != output->graph)
                fail(element, "\"height\" must be the uid of an output of the same graph");
            heights[*uid] = {*heightUid, element};
        }
        recipes.emplace(*uid, std::move(recipe));
    }

    // Second pass, because the height output's recipe may come later in the file than the recipe
    // that names it.
    for (const auto& [uid, height] : heights)
    {
        auto source = recipes.find(height.first);
        if (source == recipes.end())
            fail(height.second, "the height output " + std::to_string(height.first) + " has no recipe");
        // Heights go one level deep: the source may not need a height itself. A recipe naming its
        // own output as height also fails here, since its own pattern needs one.
        if (format::findPattern(uint32_t(source->second.pattern))->needsHeight)
            fail(height.second, "a height cannot come from another derived pattern");
        // The output gets its own copy of the source recipe; the source keeps its entry in the
        // map.
        recipes[uid].height = std::make_unique<format::Recipe>(source->second);
    }
    // Reported at the root's line, since a missing recipe has no element of its own.
    for (const DescOutput& output : mDescription.outputs)
        if (!recipes.count(output.uid))
            fail(root, "output \"" + output.identifier + "\" (" + std::to_string(output.uid) + ") has no recipe");
    return recipes;
}

} // namespace

std::map<uint32_t, format::Recipe> readRecipes(const std::string& xml, const std::string& fileName,
                                               const PackageDescription& description)
{
    return RecipeDocumentReader(fileName, description).read(xml);
}

} // namespace pvx::pack

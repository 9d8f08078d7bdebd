/*
 * Serializes presets to XML text, parses them back, and applies or captures a graph instance's
 * input values. Writing builds the whole text in a string first and sends it to the stream with
 * one unformatted write. apply matches each stored value by uid, falls back to a sorted identifier
 * index built on demand, checks the input type and sets the input from its text. fill records only
 * non-default inputs whose value text is not empty. Parsing goes through a guarded XML parse and
 * the shared Details readers.
 */
#include <parvex/framework/preset.h>

#include "presetxml.h"

#include <parvex/framework/globalcallbacks.h>
#include <parvex/framework/graphdesc.h>
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputinstance.h>

#include <xmlguard/GuardedXml.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Parvora
{
namespace
{

// Inputs of this type store a file path in the "filepath" attribute instead of "value".
constexpr std::uint32_t ImageInputType = 5;

// Decimal digits of the number, independent of any stream's base, locale or flags.
void appendDecimal(string& text, unsigned long long number)
{
    // 24 characters hold the 20 digits of the largest unsigned long long, so to_chars cannot run
    // out of room and its error code needs no check.
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), number);
    text.append(digits, result.ptr);
}

void appendAttribute(string& text, const char* name, const string& value)
{
    text += ' ';
    text += name;
    text += "=\"";
    // Values pass through the entity encoder, so a quote or markup inside them cannot end the
    // attribute early.
    text += Details::encodeToXmlEntities(value);
    text += '"';
}

void appendNumberAttribute(string& text, const char* name, std::uint32_t value)
{
    text += ' ';
    text += name;
    text += "=\"";
    // Numbers need no encoding, since they are written as digits only.
    appendDecimal(text, value);
    text += '"';
}

void appendPreset(string& text, const Preset& preset)
{
    text += " <pvxpreset";
    appendAttribute(text, "pkgurl", preset.mPackageUrl);
    appendAttribute(text, "label", preset.mLabel);
    text += " >\n";
    for (const Preset::InputValue& value : preset.mInputValues)
    {
        text += "  <presetinput";
        appendAttribute(text, "identifier", value.mIdentifier);
        appendNumberAttribute(text, "uid", value.mUid);
        appendNumberAttribute(text, "type", value.mType);
        // Image inputs keep the path under "filepath" and every other type under "value", which is
        // how the reader picks the attribute.
        appendAttribute(text, value.mType == ImageInputType ? "filepath" : "value", value.mValue);
        text += " />\n";
    }
    text += " </pvxpreset>\n";
}

// Writes the bytes unformatted, so that no width, fill or flag of the stream alters them.
std::ostream& writeText(std::ostream& stream, const string& text)
{
    return stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// (identifier, position) pairs of a graph's inputs, sorted, for the identifier fallback of apply.
using IdentifierIndex = vector<std::pair<string, std::size_t>>;

IdentifierIndex buildIdentifierIndex(const GraphDesc& graph)
{
    IdentifierIndex index;
    index.reserve(graph.mInputs.size());
    for (std::size_t position = 0; position < graph.mInputs.size(); ++position)
        index.emplace_back(graph.mInputs[position]->mIdentifier, position);
    // Pairs sort by identifier and then by position, so among duplicate identifiers the lowest
    // position comes first.
    std::sort(index.begin(), index.end());
    return index;
}

std::size_t findByIdentifier(const IdentifierIndex& index, const string& identifier, std::size_t missing)
{
    // Searching with position 0 lands on the first pair with that identifier, e.g. ("a",3) and
    // ("a",1) sort so that 1 is answered.
    const auto found = std::lower_bound(index.begin(), index.end(), std::make_pair(identifier, std::size_t(0)));
    if (found == index.end() || found->first != identifier)
        return missing;
    return found->second;
}

// Sets one input instance from a value text according to its description's kind.
void setInputFromText(InputInstanceBase& input, const string& text)
{
    const InputDescBase& desc = input.mDesc;
    if (desc.isNumerical())
    {
        // A failed cast leaves the input unchanged, so the description's kind and the instance's
        // class must agree.
        if (auto* numerical = dynamic_cast<InputInstanceNumericalBase*>(&input))
            numerical->setValue(text);
    }
    else if (desc.isString())
    {
        if (auto* stringInput = dynamic_cast<InputInstanceString*>(&input))
            stringInput->setString(text);
    }
    else if (desc.isImage())
    {
        auto* imageInput = dynamic_cast<InputInstanceImage*>(&input);
        // Images load through the global callbacks; with no callbacks instance the input stays as
        // it was.
        if (imageInput != nullptr && GlobalCallbacks::mInstance != nullptr)
            GlobalCallbacks::mInstance->loadInputImage(*imageInput, text);
    }
}

// The text of an input's current value as a preset stores it; empty when there is none.
string inputValueText(const InputInstanceBase& input)
{
    const InputDescBase& desc = input.mDesc;
    if (desc.isNumerical())
    {
        if (const auto* numerical = dynamic_cast<const InputInstanceNumericalBase*>(&input))
            return numerical->getValueAsString();
    }
    else if (desc.isString())
    {
        if (const auto* stringInput = dynamic_cast<const InputInstanceString*>(&input))
            return stringInput->getString();
    }
    else if (desc.isImage())
    {
        const auto* imageInput = dynamic_cast<const InputInstanceImage*>(&input);
        // An image input without an image, or with no callbacks to name its file, gives empty
        // text, which fill then skips.
        if (imageInput != nullptr && imageInput->getImage() && GlobalCallbacks::mInstance != nullptr)
            return GlobalCallbacks::mInstance->getImageFilepath(*imageInput->getImage());
    }
    return string();
}

// Parses the text into the document and answers its first top-level element of the given
// name; null when the text is null, too deeply nested or not well-formed XML, or has no such
// element. The writer emits no declaration, so references are read as UTF-8 whatever the text
// declares: every character reference reads back as its character in UTF-8.
const TiXmlElement* parseTopElement(TiXmlDocument& document, const char* text, const char* name)
{
    if (!xmlguard::parse(document, text, xmlguard::References::Utf8).ok())
        return nullptr;
    return document.FirstChildElement(name);
}

} // namespace

bool Preset::apply(GraphInstance& graphInstance, ApplyMode mode) const
{
    const GraphDesc& graph = *graphInstance.mDesc;
    const auto& inputs = graphInstance.getInputs();
    // The smaller of the two input counts bounds every position, so neither the description's list
    // nor the instance's list is read past its end.
    const std::size_t count = std::min(graph.mInputs.size(), inputs.size());
    // Counts the values set on each input, so ResetOthers can find the inputs no value reached.
    vector<unsigned int> setCounts(count, 0u);
    IdentifierIndex identifiers;
    bool identifiersBuilt = false;
    bool matched = false;

    for (const InputValue& value : mInputValues)
    {
        // An absent uid yields the description's input count, which is never below count, so it
        // falls into the fallback.
        std::size_t position = Details::findInputPosition(graph, value.mUid);
        if (position >= count)
        {
            // The identifier index is built at most once per call, and only if some uid lookup
            // fails.
            if (!identifiersBuilt)
            {
                identifiers = buildIdentifierIndex(graph);
                identifiersBuilt = true;
            }
            // Passing count as the missing value makes a failed identifier lookup fail the same
            // range test.
            position = findByIdentifier(identifiers, value.mIdentifier, count);
            if (position >= count)
                continue;
        }
        // A value whose type differs from the input's is skipped even when its uid or identifier
        // matched.
        if (static_cast<std::uint32_t>(graph.mInputs[position]->mType) != value.mType)
            continue;
        setInputFromText(*inputs[position], value.mValue);
        ++setCounts[position];
        matched = true;
    }

    // ResetOthers resets each input no value reached, except image inputs, which keep their image.
    if (mode == ResetOthers)
        for (std::size_t position = 0; position < count; ++position)
            if (setCounts[position] == 0 && !graph.mInputs[position]->isImage())
                inputs[position]->reset();
    // True when at least one value was set.
    return matched;
}

void Preset::fill(const GraphInstance& graphInstance)
{
    const GraphDesc& graph = *graphInstance.mDesc;
    // Overwrites the package URL but keeps the label and description, and appends to any values
    // already held.
    mPackageUrl = graph.mPkgUrl;
    for (const InputInstancePtr& input : graphInstance.getInputs())
    {
        // Inputs at their default are left out, so applying with ResetOthers restores them by
        // reset.
        if (!input->isNonDefault())
            continue;
        string text = inputValueText(*input);
        if (text.empty())
            continue;
        const InputDescBase& desc = input->mDesc;
        InputValue value;
        value.mUid = desc.mUid;
        value.mIdentifier = desc.mIdentifier;
        value.mType = static_cast<std::uint32_t>(desc.mType);
        value.mValue = std::move(text);
        mInputValues.push_back(std::move(value));
    }
}

std::ostream& operator<<(std::ostream& stream, const Preset& preset)
{
    string text;
    appendPreset(text, preset);
    return writeText(stream, text);
}

std::ostream& operator<<(std::ostream& stream, const vector<Preset>& presets)
{
    string text = "<pvxpresets formatversion=\"1.1\" count=\"";
    // The count attribute is the number of presets in the vector, written ahead of them.
    appendDecimal(text, presets.size());
    text += "\" >\n";
    for (const Preset& preset : presets)
        appendPreset(text, preset);
    text += "</pvxpresets>\n";
    return writeText(stream, text);
}

bool parsePresets(vector<Preset>& presets, const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = parseTopElement(document, text, "pvxpresets");
    if (root == nullptr)
        return false;
    const std::size_t before = presets.size();
    Details::parsePresets(presets, root, nullptr);
    // Success means at least one preset was appended, so a root with no "pvxpreset" child returns
    // false.
    return presets.size() > before;
}

bool parsePreset(Preset& preset, const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* element = parseTopElement(document, text, "pvxpreset");
    if (element == nullptr)
        return false;
    // The preset is not cleared first: its input values are appended to any it already holds.
    Details::parsePreset(preset, element, nullptr);
    return true;
}

} // namespace Parvora

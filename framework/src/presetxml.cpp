/*
 * Reads preset elements into Preset objects, optionally guided by a graph description, finds
 * inputs by uid, and encodes attribute text for the writer. With a graph, each input value takes
 * its type and identifier from the graph's input of the same uid. Without one, it takes them from
 * the element's attributes. encodeToXmlEntities escapes markup and control bytes but copies
 * well-formed hexadecimal character references unchanged, which hexReferenceLength recognizes.
 */
#include "presetxml.h"

#include "valuetext.h"

#include <parvex/framework/graphdesc.h>

#include <cstddef>
#include <cstdint>

namespace Parvora
{
namespace Details
{
namespace
{

// Type given to a value whose type comes neither from the graph nor from the element.
constexpr std::uint32_t UnknownInputType = 65535;
constexpr std::uint32_t ImageInputType = 5;

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The characters allowed by the XML 1.0 Char production: tab, newline, carriage return and three
// ranges that leave out surrogates, FFFE and FFFF.
bool isLegalXmlCharacter(std::uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Length of the hexadecimal character reference "&#x...;" starting at begin (which holds '&'),
// or 0 when the text there is not a well-formed reference to a legal XML character.
std::size_t hexReferenceLength(const string& text, std::size_t begin, std::size_t end)
{
    // Needs at least "&#x" and one more character, and only a lowercase 'x' starts a reference;
    // the digits and ';' are checked below.
    if (end - begin < 4 || text[begin + 1] != '#' || text[begin + 2] != 'x')
        return 0;
    std::uint32_t code = 0;
    std::size_t position = begin + 3;
    for (; position < end && text[position] != ';'; ++position)
    {
        const int digit = hexDigitValue(text[position]);
        if (digit < 0)
            return 0;
        code = code * 16 + static_cast<std::uint32_t>(digit);
        // Stopping once the code passes 0x10FFFF keeps the accumulation from overflowing on a long
        // run of digits.
        if (code > 0x10FFFF)
            return 0;
    }
    // Rejects a missing ';', an empty digit list or an illegal code, e.g. "&#x1;" gives 0 because
    // 0x1 is not a legal XML character, while "&#x41;" gives 6.
    if (position == end || position == begin + 3 || !isLegalXmlCharacter(code))
        return 0;
    return position + 1 - begin;
}

// The attribute's text, or an empty string when it is absent.
string attributeText(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text != nullptr ? string(text) : string();
}

void readInputValue(Preset::InputValue& value, const TiXmlElement& element, const GraphDesc* graph)
{
    value.mUid = checkedCast<unsigned int>(element.Attribute("uid"));
    std::uint32_t type = UnknownInputType;
    // With a graph, the element's own type and identifier are ignored; an unknown uid leaves the
    // type unknown and the identifier unchanged.
    if (graph != nullptr)
    {
        const std::size_t position = findInputPosition(*graph, value.mUid);
        if (position < graph->mInputs.size())
        {
            const InputDescBase& input = *graph->mInputs[position];
            type = static_cast<std::uint32_t>(input.mType);
            value.mIdentifier = input.mIdentifier;
        }
    }
    else
    {
        int typeAttribute = 0;
        if (element.QueryIntAttribute("type", &typeAttribute) == TIXML_SUCCESS)
            type = static_cast<std::uint32_t>(typeAttribute);
        if (const char* identifier = element.Attribute("identifier"))
            value.mIdentifier = identifier;
    }
    value.mType = type;
    // The type picks which attribute holds the value, matching how the writer stores it.
    value.mValue = attributeText(element, type == ImageInputType ? "filepath" : "value");
}

} // namespace

std::size_t findInputPosition(const GraphDesc& graph, std::uint32_t uid)
{
    const std::size_t count = graph.mInputs.size();
    // The uid index is trusted only when it has one entry per input, and its answer is checked
    // against the uid before it is returned.
    if (graph.mInputsByUid.size() == count)
    {
        const std::size_t position = graph.findInput(uid);
        if (position < count && graph.mInputs[position]->mUid == uid)
            return position;
        return count;
    }
    // The uid index is not built yet: search the inputs in order.
    for (std::size_t position = 0; position < count; ++position)
        if (graph.mInputs[position]->mUid == uid)
            return position;
    return count;
}

void parsePresets(vector<Preset>& presets, const TiXmlElement* presetsElement, const GraphDesc* graph)
{
    if (presetsElement == nullptr)
        return;
    // Counting first lets one reserve cover all the new presets.
    std::size_t count = 0;
    for (const TiXmlElement* child = presetsElement->FirstChildElement("pvxpreset"); child != nullptr;
         child = child->NextSiblingElement("pvxpreset"))
        ++count;
    presets.reserve(presets.size() + count);
    for (const TiXmlElement* child = presetsElement->FirstChildElement("pvxpreset"); child != nullptr;
         child = child->NextSiblingElement("pvxpreset"))
    {
        presets.emplace_back();
        parsePreset(presets.back(), child, graph);
    }
}

void parsePreset(Preset& preset, const TiXmlElement* presetElement, const GraphDesc* graph)
{
    if (presetElement == nullptr)
        return;
    if (const char* url = presetElement->Attribute("pkgurl"))
        preset.mPackageUrl = url;
    // A graph's URL, when given, replaces the element's pkgurl.
    if (graph != nullptr)
        preset.mPackageUrl = graph->mPkgUrl;
    if (const char* label = presetElement->Attribute("label"))
        preset.mLabel = label;
    if (const char* description = presetElement->Attribute("description"))
        preset.mDescription = description;

    for (const TiXmlElement* child = presetElement->FirstChildElement("presetinput"); child != nullptr;
         child = child->NextSiblingElement("presetinput"))
    {
        preset.mInputValues.emplace_back();
        readInputValue(preset.mInputValues.back(), *child, graph);
    }
}

string encodeToXmlEntities(const string& text)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    const std::size_t end = text.find('\0') == string::npos ? text.size() : text.find('\0');
    string encoded;
    encoded.reserve(end);
    for (std::size_t i = 0; i < end;)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&')
        {
            // A valid reference such as "&#x41;" is copied as it stands; any other '&' becomes
            // "&amp;".
            const std::size_t reference = hexReferenceLength(text, i, end);
            if (reference != 0)
            {
                encoded.append(text, i, reference);
                i += reference;
                continue;
            }
            encoded += "&amp;";
        }
        else if (c == '<')
            encoded += "&lt;";
        else if (c == '>')
            encoded += "&gt;";
        else if (c == '"')
            encoded += "&quot;";
        else if (c == '\'')
            encoded += "&apos;";
        else if (c < 32)
        {
            // Control bytes become two-digit hex references, e.g. a newline (0x0A) becomes
            // "&#x0A;".
            encoded += "&#x";
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 0xF];
            encoded += ';';
        }
        else
            encoded += static_cast<char>(c);
        ++i;
    }
    return encoded;
}

} // namespace Details
} // namespace Parvora

#pragma once

// Preset elements of XML documents: the readers shared by the preset parser and the description
// reader, and the attribute encoder of the preset writer.

#include <parvex/framework/memory.h>
#include <parvex/framework/preset.h>

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>

namespace Parvora
{

class GraphDesc;

namespace Details
{

// Position of the input with that uid among the graph's inputs, the input count when absent.
// Falls back to a search in input order while the graph's uid index is not built.
std::size_t findInputPosition(const GraphDesc& graph, std::uint32_t uid);

// Appends one preset per "pvxpreset" child of the element (nothing for a null element). With a
// graph description, every preset takes the graph's package URL and the types and identifiers
// of the graph's inputs.
void parsePresets(vector<Preset>& presets, const TiXmlElement* presetsElement, const GraphDesc* graph);

// Reads one "pvxpreset" element into the preset.
void parsePreset(Preset& preset, const TiXmlElement* presetElement, const GraphDesc* graph);

// Encodes text for an XML attribute, up to its first NUL: markup characters and control bytes
// become entities, and "&" is kept only where it begins a well-formed hexadecimal character
// reference of a legal XML character.
string encodeToXmlEntities(const string& text);

} // namespace Details
} // namespace Parvora

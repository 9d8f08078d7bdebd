#pragma once

// Readers of the elements of a package's description XML ("pvxdescription").

#include <parvex/framework/graphdesc.h>
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/outputdesc.h>

#include <tinyxml.h>

namespace Parvora
{
namespace Details
{

// Assigns the attribute's text to value when the attribute exists; otherwise leaves value alone.
void getStringAttribute(string& value, const TiXmlElement* element, const char* name);

// Fills one output description from an "output" element; always succeeds.
bool parseOutput(const TiXmlElement* element, OutputDesc& output);

// Reads the "names" text of the element's first channel and the channel use it names exactly;
// nothing changes without a "channels"/"channel" element, and an unknown text keeps the use.
void parseChannel(ChannelUse& channelUse, string& names, const TiXmlElement* element);

// A new input description from an "input" element of the graph, or null for a missing or
// unsupported type. Registers the input with the graph's outputs that it alters.
InputDescPtr parseInput(const TiXmlElement* element, GraphDesc& graph);

// The numeric part of parseInput: default, minimum, maximum, combo-box items and labels.
template <class T>
InputDescPtr parseInputNumerical(const TiXmlElement* element);

} // namespace Details
} // namespace Parvora

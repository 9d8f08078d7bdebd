#pragma once

// Presets: named sets of input values of one graph, filled from and applied to graph instances,
// and read from and written to "pvxpresets" XML documents.

#include <parvex/framework/memory.h>

#include <cstdint>
#include <ostream>

namespace Parvora
{

class GraphDesc;
class GraphInstance;

class Preset
{
public:
    // One input value: the input's uid, identifier and type code, and the value as text (the
    // numeric text form, the string of a string input or the file path of an image input).
    struct InputValue
    {
        std::uint32_t mUid = 0;
        string mIdentifier;
        // ParvexInputType code; 65535 when the input was not found in the graph.
        std::uint32_t mType = 0;
        string mValue;
    };

    enum ApplyMode
    {
        // Inputs the preset does not set go back to their defaults (image inputs excepted).
        ResetOthers = 0,
        // Inputs the preset does not set keep their values.
        KeepOthers = 1
    };

    // Sets the instance's inputs from the values, matching by uid and then by identifier; a value
    // whose type differs from the input's is skipped. True when at least one value matched.
    bool apply(GraphInstance& graphInstance, ApplyMode mode) const;

    // Takes the package URL of the instance's graph and appends one value per input whose value
    // differs from its default.
    void fill(const GraphInstance& graphInstance);

    string mPackageUrl;
    string mLabel;
    // Read from documents, never written.
    string mDescription;
    vector<InputValue> mInputValues;
};

// Writes one "pvxpreset" element with its values, one element per line.
std::ostream& operator<<(std::ostream& stream, const Preset& preset);

// Writes a whole "pvxpresets" document.
std::ostream& operator<<(std::ostream& stream, const vector<Preset>& presets);

// Parses a "pvxpresets" document and appends its presets; true when at least one was appended.
// A document that does not parse leaves the vector unchanged.
bool parsePresets(vector<Preset>& presets, const char* text);

// Reads the first top-level "pvxpreset" element of the text into the preset; true when one was found.
bool parsePreset(Preset& preset, const char* text);

} // namespace Parvora

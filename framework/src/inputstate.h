#pragma once

// What the engine holds for one input and one output of a graph: the last value handed over,
// and the format override of an output.

#include <parvex/framework/memory.h>
#include <parvex/framework/outputformat.h>

#include <cstddef>
#include <cstdint>

namespace Parvora
{

class InputDescBase;
class InputInstanceBase;
class InputImage;
class OutputInstance;

namespace Details
{

// Image and string values an input state refers to by index.
using ImageTable = vector<shared_ptr<InputImage>>;
using StringValue = vector<std::uint32_t>;
using StringTable = vector<shared_ptr<StringValue>>;

class InputState
{
public:
    // The state is pushed again as a hint after every push of a computation.
    static constexpr std::uint32_t HintFlag = 0x40000000u;
    // No image or string value.
    static constexpr std::size_t invalidIndex = ~std::size_t(0);

    InputState();

    // Input type code, the low byte of typeFlags.
    int type() const { return int(typeFlags & 0xFFu); }
    bool isIndexed() const;
    // The image or string index held in value.
    std::size_t index() const;
    void setIndex(std::size_t index);

    // The description's default; images and strings start without a value, "$outputsize" at
    // -1,-1 so that the first push always carries it.
    void initValue(const InputDescBase& desc);
    // The instance's current value; an image or string is appended to the given table.
    void fillValue(const InputInstanceBase* input, ImageTable& images, StringTable& strings);

    std::uint32_t typeFlags;
    alignas(8) unsigned char value[16];
};

class OutputState
{
public:
    OutputState();

    // Takes the instance's override when either side has one, and the instance's flag.
    void fill(const OutputInstance& output);
    // The output format differs from the given one: overridden on one side only, or overridden
    // on both with different formats.
    bool differsFrom(bool overridden, const OutputFormat& other) const;

    OutputFormat format;
    bool formatOverridden;
};

// Decodes UTF-8 into code points followed by a terminating 0 (malformed bytes decode leniently).
void decodeUtf8(const string& text, StringValue& codePoints);

} // namespace Details
} // namespace Parvora

/*
 * Keeps, per input, a type code and a 16-byte value: numerical inputs store their components
 * there, while images and strings store an index into tables filled alongside. initValue seeds a
 * state from a description and fillValue takes an instance's current value. OutputState tracks an
 * output's format override, and decodeUtf8 turns strings into code points.
 */
#include "inputstate.h"

#include <parvex/framework/inputinstance.h>
#include <parvex/framework/outputinstance.h>

#include "newobject.h"

#include <cstring>

namespace Parvora
{
namespace Details
{

InputState::InputState() : typeFlags(0)
{
    std::memset(value, 0, sizeof(value));
}

bool InputState::isIndexed() const
{
    return type() == InputType_Image || type() == InputType_String;
}

std::size_t InputState::index() const
{
    std::size_t result;
    std::memcpy(&result, value, sizeof(result));
    return result;
}

void InputState::setIndex(std::size_t index)
{
    std::memcpy(value, &index, sizeof(index));
}

void InputState::initValue(const InputDescBase& desc)
{
    if (isIndexed())
    {
        setIndex(invalidIndex);
        return;
    }
    if (type() == InputType_Integer2 && desc.mIdentifier == std::string("$outputsize"))
    {
        const int unset[2] = {-1, -1};
        std::memcpy(value, unset, sizeof(unset));
        return;
    }
    const void* raw = desc.getRawDefault();
    // Each component is 4 bytes; with no raw default, value keeps what it held, zero from the
    // constructor.
    if (raw != nullptr)
        std::memcpy(value, raw, getComponentsCount(type()) * 4);
}

void InputState::fillValue(const InputInstanceBase* input, ImageTable& images, StringTable& strings)
{
    if (type() == InputType_Image)
    {
        const auto* image = static_cast<const InputInstanceImage*>(input);
        if (image->getImage())
        {
            // The index is the image's position in the table before the push, so it means
            // something only with that same table.
            setIndex(images.size());
            images.push_back(image->getImage());
        }
        else
        {
            setIndex(invalidIndex);
        }
        return;
    }
    if (type() == InputType_String)
    {
        const auto* text = static_cast<const InputInstanceString*>(input);
        // Every string gets its own table entry, even an empty one, which decodes to just the
        // terminating 0.
        shared_ptr<StringValue> codePoints(newObject<StringValue>());
        decodeUtf8(text->getString(), *codePoints);
        setIndex(strings.size());
        strings.push_back(codePoints);
        return;
    }
    const auto* numeric = static_cast<const InputInstanceNumericalBase*>(input);
    std::memcpy(value, numeric->getRawData(), getComponentsCount(type()) * 4);
}

OutputState::OutputState() : formatOverridden(false) {}

void OutputState::fill(const OutputInstance& output)
{
    // When the instance drops its override the state still copies its format, but differsFrom
    // ignores the format once neither side is overridden.
    if (output.mFormatOverridden || formatOverridden)
        format = output.mFormatOverride;
    formatOverridden = output.mFormatOverridden;
}

bool OutputState::differsFrom(bool overridden, const OutputFormat& other) const
{
    return formatOverridden != overridden || (formatOverridden && format != other);
}

void decodeUtf8(const string& text, StringValue& codePoints)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i++];
        if (lead < 0x80)
        {
            codePoints.push_back(lead);
            continue;
        }
        // A stray continuation byte, or a lead byte at the very end, becomes its own low six bits.
        if ((lead & 0xC0) != 0xC0 || i == size)
        {
            codePoints.push_back(lead & 0x3Fu);
            continue;
        }
        std::uint32_t collected = 0;
        int taken = 0;
        // Each further set bit of the lead takes one continuation byte, up to three: 0xC3 0xA9
        // collects 0x29, and the payload 0xC3 & 0x1F = 3 gives (3 << 6) | 0x29 = 0xE9.
        for (unsigned char bit = 0x20; taken < 3 && (lead & (bit << 1)) != 0 && i < size; bit >>= 1)
        {
            collected = (collected << 6) | (bytes[i++] & 0x3Fu);
            ++taken;
        }
        const std::uint32_t payload = lead & (0x3Fu >> taken);
        codePoints.push_back((payload << (6 * taken)) | collected);
    }
    codePoints.push_back(0);
}

} // namespace Details
} // namespace Parvora

/*
 * Parses the comma-separated text values of the description and recipes: numeric defaults, one to
 * four floats, uids, uid lists, and UTF-8 strings as code points. Every number goes through
 * parseWhole, which uses the classic locale so a decimal point reads the same everywhere.
 */
#include "TextValues.h"

#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace pvx::pack {

namespace {

// Keeps empty fields. getline drops a final empty field, so it is added back: "1,,2," gives "1",
// "", "2", "". Empty text gives no fields.
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(text);
    while (std::getline(stream, field, ','))
        fields.push_back(field);
    if (!text.empty() && text.back() == ',')
        fields.push_back("");
    return fields;
}

template <typename T> std::optional<T> parseWhole(const std::string& field)
{
    std::istringstream stream(field);
    stream.imbue(std::locale::classic());
    T value{};
    // >> skips leading whitespace; only whitespace may follow the number, so "1.5x" fails.
    if (!(stream >> value))
        return std::nullopt;
    stream >> std::ws;
    if (!stream.eof())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<format::InputValue> parseNumericValue(const std::string& text, uint32_t type)
{
    std::vector<std::string> fields = splitFields(text);
    if (fields.size() != format::componentCount(type))
        return std::nullopt;
    format::InputValue value;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (format::isFloatType(type))
        {
            std::optional<float> number = parseWhole<float>(fields[i]);
            if (!number)
                return std::nullopt;
            // A float is stored by its bits in the 32-bit slot; an integer by conversion, so -1
            // becomes 4294967295.
            std::memcpy(&value.raw[i], &*number, 4);
        }
        else
        {
            std::optional<int32_t> number = parseWhole<int32_t>(fields[i]);
            if (!number)
                return std::nullopt;
            value.raw[i] = uint32_t(*number);
        }
    }
    return value;
}

std::optional<format::Float4> parseFloat4(const std::string& text)
{
    std::vector<std::string> fields = splitFields(text);
    if (fields.empty() || fields.size() > 4)
        return std::nullopt;
    // The field count less one is passed as the type to both calls; parseNumericValue then checks
    // the fields against that type's componentCount.
    std::optional<format::InputValue> value = parseNumericValue(text, uint32_t(fields.size() - 1));
    if (!value)
        return std::nullopt;
    return format::valueAsFloat4(uint32_t(fields.size() - 1), *value);
}

std::optional<uint32_t> parseUid(const std::string& text)
{
    // Digits only, so a sign, spaces or empty text is refused before parsing. Any value above
    // 4294967295 is refused, including one too large for unsigned long long.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::optional<unsigned long long> number = parseWhole<unsigned long long>(text);
    if (!number || *number > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint32_t(*number);
}

std::optional<std::vector<uint32_t>> parseUidList(const std::string& text)
{
    std::vector<uint32_t> uids;
    std::string trimmed = text;
    // One trailing comma is dropped, so "1,2," reads as 1 and 2; any other empty field makes the
    // whole list fail.
    if (!trimmed.empty() && trimmed.back() == ',')
        trimmed.pop_back();
    if (trimmed.empty())
        return uids;
    for (const std::string& field : splitFields(trimmed))
    {
        std::optional<uint32_t> uid = parseUid(field);
        if (!uid)
            return std::nullopt;
        uids.push_back(*uid);
    }
    return uids;
}

std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> codePoints;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        unsigned char lead = bytes[i++];
        // An ASCII byte is kept as it is; a stray continuation byte, or a lead byte at the end of
        // the text, keeps only its low six bits.
        if (lead < 0x80 || (lead & 0xC0) == 0x80 || i == size)
        {
            codePoints.push_back(lead < 0x80 ? lead : lead & 0x3Fu);
            continue;
        }
        uint32_t collected = 0;
        int taken = 0;
        // Continuation bytes follow while the lead byte's next high bit is set, at most three.
        for (int k = 0; k < 3 && (lead & (0x40 >> k)) && i < size; ++k)
        {
            collected = collected << 6 | (bytes[i++] & 0x3Fu);
            ++taken;
        }
        // The lead keeps the bits below its marker. For bytes C3 A9, one continuation byte is
        // taken, so the payload is C3 & 1F = 03 and the result is 03 << 6 | 29 = E9.
        uint32_t payload = lead & (0x3Fu >> taken);
        codePoints.push_back(payload << (6 * taken) | collected);
    }
    return codePoints;
}

} // namespace pvx::pack

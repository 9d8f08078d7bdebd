/*
 * Parses scene file text with the guarded XML parser and checks text for valid UTF-8. The loader
 * and the save's load-back check both parse through parseSceneXml. The writer uses isUtf8 to
 * choose the declared encoding.
 */
#include "SceneXml.h"

#include <tinyxml.h>

#include <xmlguard/GuardedXml.h>

namespace zolt {
namespace SceneFile {
namespace Details {

bool parseSceneXml(const std::string& text, TiXmlDocument& doc, std::string& reason)
{
    // A zero byte is refused before parsing.
    if (text.find('\0') != std::string::npos) {
        reason = "not a scene file (the text holds a zero byte)";
        return false;
    }
    const xmlguard::Result result = xmlguard::parse(doc, text);
    if (result.ok())
        return true;
    // Too deep nesting reads as "refused", all else as "malformed"; the line is added when known.
    reason = std::string(result.status == xmlguard::Status::TooDeep ? "refused XML" : "malformed XML")
        + (result.line > 0 ? " at line " + std::to_string(result.line) : std::string()) + ": " + result.reason;
    return false;
}

bool isUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int more = 0;
        unsigned code = 0;
        // Excludes C0 and C1, which can only start overlong forms, and leads from F5 up.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3Fu);
        }
        // Example: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
        const unsigned smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

} // namespace Details
} // namespace SceneFile
} // namespace zolt

#pragma once
// The one place where scene file text is parsed: through the guarded XML entry
// (nesting bounded, a buffer TinyXML cannot overrun).

#include <string>

class TiXmlDocument;

namespace zolt {
namespace SceneFile {
namespace Details {

// Parses scene file text into doc; false with the reason (and the line) when the text
// is no well-formed XML or is refused before parsing.
bool parseSceneXml(const std::string& text, TiXmlDocument& doc, std::string& reason);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or codes past
// U+10FFFF).
bool isUtf8(const std::string& text);

} // namespace Details
} // namespace SceneFile
} // namespace zolt

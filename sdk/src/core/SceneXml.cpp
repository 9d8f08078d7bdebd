#include "SceneXml.h"

#include <tinyxml.h>

#include <vector>

namespace zolt {
namespace SceneFile {
namespace Details {

bool parseSceneXml(const std::string& text, TiXmlDocument& doc, std::string& reason)
{
    if (text.find('\0') != std::string::npos) {
        reason = "not a scene file (the text holds a zero byte)";
        return false;
    }
    // Zero bytes after the end keep TinyXML's UTF-8 stepping inside the buffer.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 8, '\0');
    doc.Parse(buffer.data(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        reason = "malformed XML at line " + std::to_string(doc.ErrorRow()) + ": " + doc.ErrorDesc();
        return false;
    }
    return true;
}

} // namespace Details
} // namespace SceneFile
} // namespace zolt

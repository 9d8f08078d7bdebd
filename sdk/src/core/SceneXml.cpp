#include "SceneXml.h"

#include <tinyxml.h>

#include <xmlguard/GuardedXml.h>

namespace zolt {
namespace SceneFile {
namespace Details {

bool parseSceneXml(const std::string& text, TiXmlDocument& doc, std::string& reason)
{
    if (text.find('\0') != std::string::npos) {
        reason = "not a scene file (the text holds a zero byte)";
        return false;
    }
    const xmlguard::Result result = xmlguard::parse(doc, text);
    if (result.ok())
        return true;
    reason = std::string(result.status == xmlguard::Status::TooDeep ? "refused XML" : "malformed XML")
        + (result.line > 0 ? " at line " + std::to_string(result.line) : std::string()) + ": " + result.reason;
    return false;
}

} // namespace Details
} // namespace SceneFile
} // namespace zolt

#pragma once

#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace pvx::pack {

// What the packer's XML readers share: the file name their messages start with, and the
// reading of the document's root element.
class XmlFileReader
{
protected:
    explicit XmlFileReader(const std::string& fileName) : mFileName(fileName) {}

    // Throws a PackError "FILE:ROW: message" for a node, "FILE: message" without one.
    [[noreturn]] void fail(const TiXmlNode* node, const std::string& message) const;

    // Parses the text through the guarded entry for outside XML and answers its root element
    // <rootName>; throws a PackError "FILE:LINE: reason" when the text is nested too deeply, is not
    // well-formed XML or its root has another name.
    const TiXmlElement* parseRoot(TiXmlDocument& document, const std::string& xml, const char* rootName) const;

    std::string mFileName;
};

} // namespace pvx::pack

/*
 * Reports the packer's XML errors as PackErrors prefixed with the file name and a line, and turns
 * a text into its expected root element through xmlguard's guarded parse rather than TinyXML
 * directly.
 */
#include "XmlFileReader.h"

#include "PackError.h"

#include <tinyxml.h>
#include <xmlguard/GuardedXml.h>

namespace pvx::pack {

void XmlFileReader::fail(const TiXmlNode* node, const std::string& message) const
{
    std::string where = mFileName;
    if (node)
        where += ":" + std::to_string(node->Row());
    throw PackError(where + ": " + message);
}

const TiXmlElement* XmlFileReader::parseRoot(TiXmlDocument& document, const std::string& xml,
                                             const char* rootName) const
{
    const xmlguard::Result parsed = xmlguard::parse(document, xml);
    if (!parsed.ok())
        throw PackError(mFileName + ":" + std::to_string(parsed.line > 0 ? parsed.line : 1) + ": " + parsed.reason);
    const TiXmlElement* root = document.FirstChildElement(rootName);
    if (!root)
    {
        const TiXmlElement* first = document.FirstChildElement();
        throw PackError(mFileName + ":" + std::to_string(first ? first->Row() : 1) +
                        ": the root element must be <" + rootName + ">");
    }
    return root;
}

} // namespace pvx::pack

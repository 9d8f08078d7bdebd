#include "XmlFileReader.h"

#include "PackError.h"

#include <tinyxml.h>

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
    document.Parse(xml.c_str());
    if (document.Error())
        throw PackError(mFileName + ":" + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc());
    const TiXmlElement* root = document.FirstChildElement(rootName);
    if (!root)
        fail(nullptr, std::string("the root element must be <") + rootName + ">");
    return root;
}

} // namespace pvx::pack

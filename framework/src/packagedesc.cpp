#include <parvex/framework/packagedesc.h>

#include "linkdata.h"

namespace Parvora
{

PackageDesc::PackageDesc() : mAsmUid(0), mInstancesCount(0) {}

PackageDesc::~PackageDesc() = default;

const vector<GraphDesc>& PackageDesc::getGraphs() const
{
    return mGraphs;
}

bool PackageDesc::isValid() const
{
    return !mGraphs.empty();
}

const string& PackageDesc::getXmlString() const
{
    return mXmlString;
}

const string* PackageDesc::getAssemblyData() const
{
    return mLinkData ? mLinkData->getAssembly() : nullptr;
}

} // namespace Parvora

#pragma once
// The StaticDesc interface: a class's static tag table (`static ZtTagInfoDesc
// descInfo[]`, pairs of tag and value ended by two nulls), read by the host from the
// factory without making an object (ServerFactory::StaticTag) or from any object.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

class IZtStaticDesc : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "A634F681-79E4-42A8-9CE8-E38869E5B587";
    static constexpr const char* NAME = "StaticDesc";

    virtual ZtResult Count(unsigned* count) = 0;
    // ZTRC_NOTFOUND past the end.
    virtual ZtResult ByIndex(unsigned index, const char** name, const char** value) = 0;
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindStaticDesc(const ZtTagInfoDesc* table);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_StaticDesc : public zt::InterfaceAdapter {
public:
    CZtIfc_StaticDesc() : InterfaceAdapter(IZtStaticDesc::GUID, IZtStaticDesc::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        (void)object;
        return zt::Details::BindStaticDesc(T::descInfo);
    }
    const ZtTagInfoDesc* StaticTags() const override { return T::descInfo; }
};

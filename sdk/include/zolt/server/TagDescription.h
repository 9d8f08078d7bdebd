#pragma once
// The TagDescription interface: tags an object describes itself with (pairs of tag
// and value), read by the host from the object, unlike StaticDesc's class table. An
// item modifier server describes the item types it works on with "modifier.typeList"
// and "modifier.required" (and "modifier.graphList" when it names item graphs).

#include <memory>
#include <string>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

class IZtTagDescription : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "5E2C7A10-8B4D-4F3A-A1C6-9D0E7B2F4C83";
    static constexpr const char* NAME = "TagDescription";

    virtual ZtResult Count(unsigned* count) = 0;
    // ZTRC_NOTFOUND past the end.
    virtual ZtResult ByIndex(unsigned index, const char** name, const char** value) = 0;
};

// Implementation base of the TagDescription interface: no tags unless overridden.
class CZtImpl_TagDescription {
public:
    virtual ~CZtImpl_TagDescription() = default;

    virtual unsigned tag_Count() { return 0; }
    // The tag at index; the texts stay valid while the object lives. ZTRC_NOTFOUND
    // past the end.
    virtual ZtResult tag_Describe(unsigned index, const char** name, const char** value);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindTagDescription(CZtImpl_TagDescription* object);
} // namespace Details

// The value of a tag of an object offering TagDescription; false when it has none.
bool ObjectTag(zolt::RefObject* object, const std::string& name, std::string& value);
} // namespace zt

template <class T>
class CZtIfc_TagDescription : public zt::InterfaceAdapter {
public:
    CZtIfc_TagDescription() : InterfaceAdapter(IZtTagDescription::GUID, IZtTagDescription::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindTagDescription(static_cast<T*>(object));
    }
};

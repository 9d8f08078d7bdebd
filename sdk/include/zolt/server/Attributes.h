#pragma once
// The Attributes interface: a command's arguments as the host sees them: name, type
// name ("&item", "string", "integer", "boolean", ...), flags, and the value, which the
// host sets from the command text.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class Value;
} // namespace zolt

// Argument flags of basic_SetFlags.
constexpr unsigned ZT_ARGFLAG_OPTIONAL = 0x01u;
constexpr unsigned ZT_ARGFLAG_QUERY = 0x02u;
constexpr unsigned ZT_ARGFLAG_HIDDEN = 0x04u;

class IZtAttributes : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "FBFFDFE7-BD96-4FB3-AA13-2B7748D144E4";
    static constexpr const char* NAME = "Attributes";

    virtual ZtResult Count(unsigned* count) = 0;
    // ZTRC_NOTFOUND for an index past the end, in each of these.
    virtual ZtResult Name(unsigned index, const char** name) = 0;
    virtual ZtResult Type(unsigned index, const char** type) = 0;
    virtual ZtResult Flags(unsigned index, unsigned* flags) = 0;
    // ZT_FALSE (value untouched) for an argument that is not set.
    virtual ZtResult Value(unsigned index, zolt::Value* value) = 0;
    virtual ZtResult SetValue(unsigned index, const zolt::Value& value) = 0;
    virtual ZtResult Unset(unsigned index) = 0;
};

// Implementation base of the Attributes interface: no arguments.
class CZtImpl_Attributes {
public:
    virtual ~CZtImpl_Attributes() = default;

    virtual unsigned atr_Count() { return 0; }
    virtual ZtResult atr_Name(unsigned index, const char** name);
    virtual ZtResult atr_Type(unsigned index, const char** type);
    virtual ZtResult atr_Flags(unsigned index, unsigned* flags);
    virtual ZtResult atr_Value(unsigned index, zolt::Value* value);
    virtual ZtResult atr_SetValue(unsigned index, const zolt::Value& value);
    virtual ZtResult atr_Unset(unsigned index);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindAttributes(CZtImpl_Attributes* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_Attributes : public zt::InterfaceAdapter {
public:
    CZtIfc_Attributes() : InterfaceAdapter(IZtAttributes::GUID, IZtAttributes::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindAttributes(static_cast<T*>(object));
    }
};

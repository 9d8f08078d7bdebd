#pragma once
// The Value interface of a value server: the type of an object channel's value. The
// host makes one server object per object channel whose storage type names the server
// ("+Name"), copies values of the type into each other (an item duplicated), and reads
// the object back for the plug-in (zt::CastServer with the server's name).

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class RefObject;
} // namespace zolt

class IZtValue : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "5F9B95E8-7FCE-43AE-8078-B08F9989465D";
    static constexpr const char* NAME = "Value";

    virtual ZtResult Clone(zolt::RefObject** ppvObj) = 0;
    // other: a host value object of the same server.
    virtual ZtResult Copy(zolt::RefObject* other) = 0;
    virtual ZtResult Compare(zolt::RefObject* other, int* diff) = 0;
    virtual unsigned Type() = 0;
    virtual ZtResult GetInt(int* value) = 0;
    virtual ZtResult SetInt(int value) = 0;
    virtual ZtResult GetFlt(double* value) = 0;
    virtual ZtResult SetFlt(double value) = 0;
    // Writes the text, cut to fit, zero-terminated into buf of len bytes.
    virtual ZtResult GetString(char* buf, unsigned len) = 0;
    virtual ZtResult SetString(const char* value) = 0;
    virtual void* Intrinsic() = 0;
};

// Implementation base of the Value interface: every method answers ZTRC_NOTIMPL (not
// implemented) unless overridden; val_Type and val_Intrinsic answer 0.
class CZtImpl_Value {
public:
    virtual ~CZtImpl_Value() = default;

    virtual ZtResult val_Clone(zolt::RefObject** ppvObj);
    virtual ZtResult val_Copy(zolt::RefObject* other);
    virtual ZtResult val_Compare(zolt::RefObject* other, int* diff);
    virtual unsigned val_Type();
    virtual ZtResult val_GetInt(int* value);
    virtual ZtResult val_SetInt(int value);
    virtual ZtResult val_GetFlt(double* value);
    virtual ZtResult val_SetFlt(double value);
    virtual ZtResult val_GetString(char* buf, unsigned len);
    virtual ZtResult val_SetString(const char* value);
    virtual void* val_Intrinsic();
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindValue(CZtImpl_Value* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_Value : public zt::InterfaceAdapter {
public:
    CZtIfc_Value() : InterfaceAdapter(IZtValue::GUID, IZtValue::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindValue(static_cast<T*>(object));
    }
};

/*
 * Defines the not-implemented defaults of a value server and the binding that exposes them as the
 * value interface. Each interface method forwards to the matching val_ method under Guard. Type
 * and Intrinsic return plain values, so they use GuardVoid and start from 0 and null.
 * ValueBridge::copy reaches val_Copy through this binding.
 */
#include "zolt/server/Value.h"

#include "zolt/server/Guard.h"

ZtResult CZtImpl_Value::val_Clone(zolt::RefObject** ppvObj)
{
    (void)ppvObj;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_Copy(zolt::RefObject* other)
{
    (void)other;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_Compare(zolt::RefObject* other, int* diff)
{
    (void)other;
    (void)diff;
    return ZTRC_NOTIMPL;
}

unsigned CZtImpl_Value::val_Type()
{
    // Type 0 unless overridden, which is also the value Type() starts from.
    return 0;
}

ZtResult CZtImpl_Value::val_GetInt(int* value)
{
    (void)value;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_SetInt(int value)
{
    (void)value;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_GetFlt(double* value)
{
    (void)value;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_SetFlt(double value)
{
    (void)value;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_GetString(char* buf, unsigned len)
{
    (void)buf;
    (void)len;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Value::val_SetString(const char* value)
{
    (void)value;
    return ZTRC_NOTIMPL;
}

void* CZtImpl_Value::val_Intrinsic()
{
    return nullptr;
}

namespace zt {
namespace Details {

namespace {

class ValueBinding : public IZtValue {
public:
    explicit ValueBinding(CZtImpl_Value* object) : o_(object) {}

    ZtResult Clone(zolt::RefObject** ppvObj) override
    {
        if (!ppvObj)
            return ZTRC_INVALIDARG;
        *ppvObj = nullptr;
        // The clone pointer was cleared just above, so the caller reads null unless the override
        // sets it.
        return Guard([&] { return o_->val_Clone(ppvObj); });
    }
    ZtResult Copy(zolt::RefObject* other) override
    {
        // other is not checked here; ValueBridge::copy always passes the address of a real object.
        return Guard([&] { return o_->val_Copy(other); });
    }
    ZtResult Compare(zolt::RefObject* other, int* diff) override
    {
        // Neither other nor diff is checked, so handling nulls is left to the override.
        return Guard([&] { return o_->val_Compare(other, diff); });
    }
    unsigned Type() override
    {
        // Starts at 0, so a call that never assigns reports the same type as the default.
        unsigned type = 0;
        GuardVoid([&] { type = o_->val_Type(); });
        return type;
    }
    ZtResult GetInt(int* value) override { return Guard([&] { return o_->val_GetInt(value); }); }
    ZtResult SetInt(int value) override { return Guard([&] { return o_->val_SetInt(value); }); }
    ZtResult GetFlt(double* value) override { return Guard([&] { return o_->val_GetFlt(value); }); }
    ZtResult SetFlt(double value) override { return Guard([&] { return o_->val_SetFlt(value); }); }
    ZtResult GetString(char* buf, unsigned len) override
    {
        // buf and len go through as given; filling and bounding the buffer is the override's job.
        return Guard([&] { return o_->val_GetString(buf, len); });
    }
    ZtResult SetString(const char* value) override
    {
        return Guard([&] { return o_->val_SetString(value); });
    }
    void* Intrinsic() override
    {
        // Stays null unless the lambda assigns, which matches the default.
        void* p = nullptr;
        GuardVoid([&] { p = o_->val_Intrinsic(); });
        return p;
    }

private:
    CZtImpl_Value* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindValue(CZtImpl_Value* object)
{
    // The binding is freed with the server object's bindings, which ServerObject clears before
    // destroying the object.
    return std::make_unique<ValueBinding>(object);
}

} // namespace Details
} // namespace zt

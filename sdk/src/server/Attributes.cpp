/*
 * Gives CZtImpl_Attributes defaults that find no attribute at any index. AttributesBinding adapts
 * such an object to IZtAttributes: it rejects null output pointers with ZTRC_INVALIDARG, then
 * forwards each call to the matching atr_ method inside Guard. BindAttributes returns one binding
 * per object as a generic interface.
 */
#include "zolt/server/Attributes.h"

#include "zolt/core/Value.h"
#include "zolt/server/Guard.h"

// Every default below returns ZTRC_NOTFOUND and leaves its output untouched.
ZtResult CZtImpl_Attributes::atr_Name(unsigned index, const char** name)
{
    (void)index;
    (void)name;
    return ZTRC_NOTFOUND;
}

ZtResult CZtImpl_Attributes::atr_Type(unsigned index, const char** type)
{
    (void)index;
    (void)type;
    return ZTRC_NOTFOUND;
}

ZtResult CZtImpl_Attributes::atr_Flags(unsigned index, unsigned* flags)
{
    (void)index;
    (void)flags;
    return ZTRC_NOTFOUND;
}

ZtResult CZtImpl_Attributes::atr_Value(unsigned index, zolt::Value* value)
{
    (void)index;
    (void)value;
    return ZTRC_NOTFOUND;
}

ZtResult CZtImpl_Attributes::atr_SetValue(unsigned index, const zolt::Value& value)
{
    (void)index;
    (void)value;
    return ZTRC_NOTFOUND;
}

ZtResult CZtImpl_Attributes::atr_Unset(unsigned index)
{
    (void)index;
    return ZTRC_NOTFOUND;
}

namespace zt {
namespace Details {

namespace {

class AttributesBinding : public IZtAttributes {
public:
    explicit AttributesBinding(CZtImpl_Attributes* object) : o_(object) {}

    ZtResult Count(unsigned* count) override
    {
        if (!count)
            return ZTRC_INVALIDARG;
        // atr_Count returns a plain count, so the lambda supplies ZT_OK itself.
        return Guard([&] { *count = o_->atr_Count(); return ZT_OK; });
    }
    ZtResult Name(unsigned index, const char** name) override
    {
        if (!name)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->atr_Name(index, name); });
    }
    ZtResult Type(unsigned index, const char** type) override
    {
        if (!type)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->atr_Type(index, type); });
    }
    ZtResult Flags(unsigned index, unsigned* flags) override
    {
        if (!flags)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->atr_Flags(index, flags); });
    }
    ZtResult Value(unsigned index, zolt::Value* value) override
    {
        if (!value)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->atr_Value(index, value); });
    }
    // SetValue and Unset take no pointer, so they reach the object with no argument check.
    ZtResult SetValue(unsigned index, const zolt::Value& value) override
    {
        return Guard([&] { return o_->atr_SetValue(index, value); });
    }
    ZtResult Unset(unsigned index) override
    {
        return Guard([&] { return o_->atr_Unset(index); });
    }

private:
    // The binding never deletes this object, so it must stay alive while the binding is used.
    CZtImpl_Attributes* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindAttributes(CZtImpl_Attributes* object)
{
    // The object pointer is neither checked nor owned here.
    return std::make_unique<AttributesBinding>(object);
}

} // namespace Details
} // namespace zt

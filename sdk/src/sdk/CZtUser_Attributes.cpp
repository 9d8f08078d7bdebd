/*
 * Reads and writes indexed evaluation attributes through a held reference, converting between
 * zolt::Value and plain ints, doubles and strings. The getters share read, which answers invalid
 * argument while no attributes are held. A value that was read but does not convert also answers
 * invalid argument. Int and Float build on the getters and give a fallback instead of a code.
 */
#include "zolt/sdk/CZtUser_Attributes.h"

bool CZtLoc_Attributes::set(zolt::EvalAttributes* attributes)
{
    attributes_ = zolt::Ref<zolt::EvalAttributes>(attributes);
    return attributes != nullptr;
}

ZtResult CZtLoc_Attributes::read(unsigned index, zolt::Value& out) const
{
    if (!attributes_)
        return ZTRC_INVALIDARG;
    // The result code is the attributes' own; the unsigned index is passed as an int.
    return attributes_->read(static_cast<int>(index), out);
}

ZtResult CZtLoc_Attributes::GetInt(unsigned index, int* value) const
{
    zolt::Value v;
    // A null output pointer is refused before reading, so *value below is never null.
    ZtResult rc = value ? read(index, v) : ZTRC_INVALIDARG;
    if (ZtFailed(rc))
        return rc;
    // A value that was read but does not convert to an int answers invalid argument.
    return v.toInteger(*value) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Attributes::GetFlt(unsigned index, double* value) const
{
    zolt::Value v;
    ZtResult rc = value ? read(index, v) : ZTRC_INVALIDARG;
    if (ZtFailed(rc))
        return rc;
    return v.toFloat(*value) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Attributes::GetString(unsigned index, std::string& value) const
{
    zolt::Value v;
    ZtResult rc = read(index, v);
    if (ZtFailed(rc))
        return rc;
    return v.toString(value) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Attributes::SetInt(unsigned index, int value)
{
    // The number is wrapped in a Value of the matching kind, and the result code comes from the
    // attributes' write.
    return attributes_ ? attributes_->write(static_cast<int>(index), zolt::Value::integer(value)) : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Attributes::SetFlt(unsigned index, double value)
{
    return attributes_ ? attributes_->write(static_cast<int>(index), zolt::Value::real(value)) : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Attributes::SetString(unsigned index, const char* value)
{
    if (!attributes_ || !value)
        return ZTRC_INVALIDARG;
    return attributes_->write(static_cast<int>(index), zolt::Value::string(value));
}

int CZtUser_Attributes::Int(unsigned index, int fallback) const
{
    int v = 0;
    // Any failure, from no attributes to a failed conversion, gives fallback; with no attributes
    // held, Int(0, -1) answers -1.
    return ZtSucceeded(GetInt(index, &v)) ? v : fallback;
}

double CZtUser_Attributes::Float(unsigned index, double fallback) const
{
    double v = 0.0;
    return ZtSucceeded(GetFlt(index, &v)) ? v : fallback;
}

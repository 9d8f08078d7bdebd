/*
 * Looks up a named user value on the current host and keeps copies of its value and type for the
 * getters.
 */
#include "zolt/sdk/CZtReadUserValue.h"

#include "zolt/core/Host.h"

bool CZtReadUserValue::Query(const char* name)
{
    // Both are cleared first, so a failed query leaves no value from an earlier one.
    value_ = zolt::Value();
    type_.clear();
    zolt::Host* host = zolt::Host::current();
    const zolt::UserValueDef* def = host && name ? host->userValues().find(name) : nullptr;
    if (!def)
        return false;
    value_ = def->value;
    type_ = def->type;
    return true;
}

int CZtReadUserValue::GetInt() const
{
    int v = 0;
    // Gives 0 when the value is not an integer or when the last query found nothing.
    return value_.toInteger(v) ? v : 0;
}

double CZtReadUserValue::GetFlt() const
{
    double v = 0;
    return value_.toFloat(v) ? v : 0.0;
}

std::string CZtReadUserValue::GetString() const
{
    return value_.text();
}

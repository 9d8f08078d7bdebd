/*
 * Keeps a growing list of attributes, each with a name, type, flags, value and a set mark.
 * dyna_Add appends to it and returns the index that every other call uses. The typed dyna_ readers
 * fall back to a default for unknown, unset or unreadable entries. The atr_ overrides expose the
 * same list through the attributes interface.
 */
#include "zolt/server/CZtDynamicAttributes.h"

unsigned CZtDynamicAttributes::dyna_Add(const char* name, const char* type)
{
    Argument a;
    a.name = name ? name : "";
    a.type = type ? type : "";
    args_.push_back(std::move(a));
    // The new index is the old size: the third Add returns 2.
    return static_cast<unsigned>(args_.size() - 1);
}

void CZtDynamicAttributes::dyna_SetFlags(unsigned index, unsigned flags)
{
    // An out-of-range index is ignored without a report.
    if (index < args_.size())
        args_[index].flags = flags;
}

const CZtDynamicAttributes::Argument* CZtDynamicAttributes::arg(unsigned index) const
{
    return index < args_.size() ? &args_[index] : nullptr;
}

bool CZtDynamicAttributes::dyna_IsSet(unsigned index) const
{
    const Argument* a = arg(index);
    return a && a->set;
}

bool CZtDynamicAttributes::dyna_Object(unsigned index, CZtUser_ValueReference& ref) const
{
    // Cleared first so a false return never leaves an old object in ref.
    ref.clear();
    const Argument* a = arg(index);
    if (!a || !a->set)
        return false;
    zolt::Ref<zolt::RefObject> object = a->value.object();
    if (!object)
        return false;
    ref.SetObject(object.get());
    return true;
}

bool CZtDynamicAttributes::dyna_String(unsigned index, std::string& result, const char* def) const
{
    const Argument* a = arg(index);
    // Unset, empty and object values fall back to def, or to the empty string when def is null,
    // and report false.
    if (!a || !a->set || a->value.isNone() || a->value.type() == zolt::Value::Type::Object) {
        result = def ? def : "";
        return false;
    }
    result = a->value.text();
    return true;
}

int CZtDynamicAttributes::dyna_Int(unsigned index, int def) const
{
    const Argument* a = arg(index);
    if (!a || !a->set)
        return def;
    int v = 0;
    // Direct conversion first; if that fails, the value's text goes through fromText with the
    // Integer type.
    if (a->value.toInteger(v))
        return v;
    std::string text;
    zolt::Value parsed;
    if (a->value.toString(text) && zolt::Value::fromText(zolt::Value::Type::Integer, text, parsed)
        && parsed.toInteger(v))
        return v;
    return def;
}

bool CZtDynamicAttributes::dyna_Bool(unsigned index, bool def) const
{
    if (!dyna_IsSet(index))
        return def;
    // Two reads with different defaults tell an unreadable value from a real one.
    int a = dyna_Int(index, 0);
    int b = dyna_Int(index, 1);
    // An unreadable value returns each read's own default, 0 and 1, so they differ; a readable 5
    // gives 5 both times and reads as true.
    if (a != b)
        return def;
    return a != 0;
}

double CZtDynamicAttributes::dyna_Float(unsigned index, double def) const
{
    const Argument* a = arg(index);
    if (!a || !a->set)
        return def;
    double v = 0.0;
    // Same two-step reading as dyna_Int, with the Float type.
    if (a->value.toFloat(v))
        return v;
    std::string text;
    zolt::Value parsed;
    if (a->value.toString(text) && zolt::Value::fromText(zolt::Value::Type::Float, text, parsed)
        && parsed.toFloat(v))
        return v;
    return def;
}

ZtResult CZtDynamicAttributes::atr_Name(unsigned index, const char** name)
{
    const Argument* a = arg(index);
    if (!a)
        return ZTRC_NOTFOUND;
    *name = a->name.c_str();
    return ZT_OK;
}

ZtResult CZtDynamicAttributes::atr_Type(unsigned index, const char** type)
{
    const Argument* a = arg(index);
    if (!a)
        return ZTRC_NOTFOUND;
    *type = a->type.c_str();
    return ZT_OK;
}

ZtResult CZtDynamicAttributes::atr_Flags(unsigned index, unsigned* flags)
{
    const Argument* a = arg(index);
    if (!a)
        return ZTRC_NOTFOUND;
    *flags = a->flags;
    return ZT_OK;
}

ZtResult CZtDynamicAttributes::atr_Value(unsigned index, zolt::Value* value)
{
    const Argument* a = arg(index);
    if (!a)
        return ZTRC_NOTFOUND;
    // An existing but unset attribute gives ZT_FALSE and leaves *value unchanged.
    if (!a->set)
        return ZT_FALSE;
    *value = a->value;
    return ZT_OK;
}

ZtResult CZtDynamicAttributes::atr_SetValue(unsigned index, const zolt::Value& value)
{
    if (index >= args_.size())
        return ZTRC_NOTFOUND;
    args_[index].value = value;
    // Once marked set, the dyna_ readers stop falling back to their defaults for this index.
    args_[index].set = true;
    return ZT_OK;
}

ZtResult CZtDynamicAttributes::atr_Unset(unsigned index)
{
    if (index >= args_.size())
        return ZTRC_NOTFOUND;
    // The value is cleared as well as unmarked, so an old value does not linger.
    args_[index].value = zolt::Value();
    args_[index].set = false;
    return ZT_OK;
}

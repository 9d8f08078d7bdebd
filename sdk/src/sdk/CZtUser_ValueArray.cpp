/*
 * Gives SDK handles over counted host value boxes and value arrays. Each handle holds a reference
 * that set or New fills, and every accessor first checks that reference. Setters and adders answer
 * ZTRC_INVALIDARG for an empty handle or a null argument, while getters answer ZTRC_FAILED for any
 * failure.
 */
#include "zolt/sdk/CZtUser_ValueArray.h"

// Returns whether a box is now held; passing null leaves the handle empty, so later setters return
// ZTRC_INVALIDARG.
bool CZtLoc_Value::set(zolt::ValueBox* box)
{
    box_ = zolt::Ref<zolt::ValueBox>(box);
    return box != nullptr;
}

ZtResult CZtLoc_Value::SetInt(int value)
{
    if (!box_)
        return ZTRC_INVALIDARG;
    box_->value = zolt::Value::integer(value);
    return ZT_OK;
}

ZtResult CZtLoc_Value::SetFlt(double value)
{
    if (!box_)
        return ZTRC_INVALIDARG;
    box_->value = zolt::Value::real(value);
    return ZT_OK;
}

ZtResult CZtLoc_Value::SetString(const char* value)
{
    if (!box_ || !value)
        return ZTRC_INVALIDARG;
    box_->value = zolt::Value::string(value);
    return ZT_OK;
}

ZtResult CZtLoc_Value::GetInt(int* value) const
{
    // Empty handle, null output and an unconvertible value all give the same ZTRC_FAILED.
    return box_ && value && box_->value.toInteger(*value) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_Value::GetFlt(double* value) const
{
    return box_ && value && box_->value.toFloat(*value) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_Value::GetString(std::string& value) const
{
    return box_ && box_->value.toString(value) ? ZT_OK : ZTRC_FAILED;
}

bool CZtUser_Value::IsObject() const
{
    // Needs both the Object type tag and a non-null object, so an Object value holding nothing
    // reports false.
    return box_ && box_->value.type() == zolt::Value::Type::Object && box_->value.object();
}

zolt::Ref<zolt::RefObject> CZtUser_Value::Object() const
{
    return box_ ? box_->value.object() : zolt::Ref<zolt::RefObject>();
}

bool CZtLoc_ValueArray::set(zolt::ValueArray* array)
{
    array_ = zolt::Ref<zolt::ValueArray>(array);
    return array != nullptr;
}

void CZtLoc_ValueArray::New()
{
    // Replaces any array held before with a fresh, empty one.
    array_ = zolt::makeRef<zolt::ValueArray>();
}

ZtResult CZtLoc_ValueArray::AddInt(int value)
{
    if (!array_)
        return ZTRC_INVALIDARG;
    array_->add(zolt::Value::integer(value));
    return ZT_OK;
}

ZtResult CZtLoc_ValueArray::AddFloat(double value)
{
    if (!array_)
        return ZTRC_INVALIDARG;
    array_->add(zolt::Value::real(value));
    return ZT_OK;
}

ZtResult CZtLoc_ValueArray::AddString(const char* value)
{
    if (!array_ || !value)
        return ZTRC_INVALIDARG;
    array_->add(zolt::Value::string(value));
    return ZT_OK;
}

ZtResult CZtLoc_ValueArray::AddEmptyValue(CZtUser_Value& value)
{
    if (!array_)
        return ZTRC_INVALIDARG;
    // Binds the caller's value handle to the box that add returns for the new empty entry.
    value.set(array_->add(zolt::Value()).get());
    return ZT_OK;
}

ZtResult CZtLoc_ValueArray::GetInt(unsigned index, int* value) const
{
    if (!array_ || !value)
        return ZTRC_INVALIDARG;
    // Unlike String, no range check is made here; the index goes to at as an int.
    return array_->at(static_cast<int>(index)).toInteger(*value) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtLoc_ValueArray::GetFloat(unsigned index, double* value) const
{
    if (!array_ || !value)
        return ZTRC_INVALIDARG;
    return array_->at(static_cast<int>(index)).toFloat(*value) ? ZT_OK : ZTRC_FAILED;
}

unsigned CZtUser_ValueArray::Count() const
{
    return array_ ? static_cast<unsigned>(array_->count()) : 0;
}

bool CZtUser_ValueArray::String(unsigned index, std::string& text) const
{
    // Checks the range first, so with three entries index 3 returns false and leaves text
    // unchanged.
    if (!array_ || index >= Count())
        return false;
    zolt::Value v = array_->at(static_cast<int>(index));
    // Empty values and objects have no text form here, so both return false.
    if (v.isNone() || v.type() == zolt::Value::Type::Object)
        return false;
    text = v.text();
    return true;
}

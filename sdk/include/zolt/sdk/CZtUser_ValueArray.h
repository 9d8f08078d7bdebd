#pragma once
// Value wrappers: one value (CZtUser_Value) and the array of values a query answers
// (CZtUser_ValueArray).

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/ValueArray.h"

class CZtLoc_Value {
public:
    CZtLoc_Value() = default;
    explicit CZtLoc_Value(zolt::ValueBox* box) : box_(box) {}
    virtual ~CZtLoc_Value() = default;

    bool test() const { return static_cast<bool>(box_); }
    bool set(zolt::ValueBox* box);
    zolt::ValueBox* raw() const { return box_.get(); }

    ZtResult SetInt(int value);
    ZtResult SetFlt(double value);
    ZtResult SetString(const char* value);
    ZtResult GetInt(int* value) const;
    ZtResult GetFlt(double* value) const;
    ZtResult GetString(std::string& value) const;

protected:
    zolt::Ref<zolt::ValueBox> box_;
};

class CZtUser_Value : public CZtLoc_Value {
public:
    using CZtLoc_Value::CZtLoc_Value;
    // Whether the value holds an object.
    bool IsObject() const;
    // The object the value holds, empty when none.
    zolt::Ref<zolt::RefObject> Object() const;
};

class CZtLoc_ValueArray {
public:
    CZtLoc_ValueArray() = default;
    explicit CZtLoc_ValueArray(zolt::ValueArray* array) : array_(array) {}
    virtual ~CZtLoc_ValueArray() = default;

    bool test() const { return static_cast<bool>(array_); }
    bool set(zolt::ValueArray* array);
    // Holds a new, empty array.
    void New();
    zolt::ValueArray* raw() const { return array_.get(); }

    ZtResult AddInt(int value);
    ZtResult AddFloat(double value);
    ZtResult AddString(const char* value);
    // Appends an empty value and hands it back for filling.
    ZtResult AddEmptyValue(CZtUser_Value& value);
    ZtResult GetInt(unsigned index, int* value) const;
    ZtResult GetFloat(unsigned index, double* value) const;

protected:
    zolt::Ref<zolt::ValueArray> array_;
};

class CZtUser_ValueArray : public CZtLoc_ValueArray {
public:
    using CZtLoc_ValueArray::CZtLoc_ValueArray;
    // Number of values (0 when no array is held).
    unsigned Count() const;
    // The text of value i (integers and floats as text); false out of range, or for
    // an empty or object value.
    bool String(unsigned index, std::string& text) const;
};

#pragma once
// A reference to an object value, such as an "&item" command argument: it may hold
// an object, and hands it out as an item when it is one.

#include "zolt/core/RefObject.h"
#include "zolt/sdk/CZtUser_Item.h"

class CZtUser_ValueReference {
public:
    CZtUser_ValueReference() = default;
    explicit CZtUser_ValueReference(zolt::RefObject* object) : object_(object) {}

    // Whether an object is held.
    bool test() const { return static_cast<bool>(object_); }
    void clear() { object_.reset(); }
    void SetObject(zolt::RefObject* object) { object_ = zolt::Ref<zolt::RefObject>(object); }
    // The held object, without a reference (null when none).
    zolt::RefObject* raw() const { return object_.get(); }

    // Fills item with the held object when it is an item; false (item untouched)
    // otherwise.
    bool Get(CZtLoc_Item& item) const;

private:
    zolt::Ref<zolt::RefObject> object_;
};

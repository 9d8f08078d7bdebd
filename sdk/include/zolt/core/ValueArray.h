#pragma once
// Values handed back by queries: an ordered array of value boxes, each of which a
// caller may fill after adding it empty.

#include <vector>

#include "zolt/core/RefObject.h"
#include "zolt/core/Value.h"

namespace zolt {

// One value that can be shared and filled in place.
class ValueBox : public RefObject {
public:
    ValueBox() = default;
    explicit ValueBox(Value v) : value(std::move(v)) {}
    Value value;
};

class ValueArray : public RefObject {
public:
    // Appends a value and answers its box.
    Ref<ValueBox> add(const Value& value)
    {
        items_.push_back(makeRef<ValueBox>(value));
        return items_.back();
    }
    int count() const { return static_cast<int>(items_.size()); }
    // The i-th value, none when out of range.
    Value at(int index) const
    {
        if (index < 0 || index >= count())
            return Value();
        return items_[static_cast<size_t>(index)]->value;
    }
    void clear() { items_.clear(); }

private:
    std::vector<Ref<ValueBox>> items_;
};

} // namespace zolt

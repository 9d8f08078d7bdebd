#pragma once
// The value types of object channels. An object channel names its value type (its
// storage type, "+Name" or "Name"); when the host knows that type it makes each such
// channel's value from it when the item (or the channel) is made, copies values
// through it when an item is duplicated, and writes and reads them as byte blocks in
// scene files. The servers layer defines one type per plug-in server that offers the
// Value interface (the StreamIO interface gives the blocks).

#include <map>
#include <string>

#include "zolt/core/ByteBlock.h"
#include "zolt/core/RefObject.h"

namespace zolt {

class ObjectValueType : public RefObject {
public:
    // A new value, or none when it cannot be made.
    virtual Ref<RefObject> make() = 0;
    // Copies one value of the type into another; false when refused.
    virtual bool copy(RefObject& to, RefObject& from) = 0;
    // Writes a value into a block / reads it back; false when refused.
    virtual bool write(RefObject& value, ByteBlock& block) = 0;
    virtual bool read(RefObject& value, ByteBlock& block) = 0;
};

class ObjectValueTypes {
public:
    // Defines (or replaces) a type by name.
    void define(const std::string& name, Ref<ObjectValueType> type);
    // The type a storage name names ("+Name" or "Name"), null when unknown.
    ObjectValueType* find(const std::string& storageName) const;
    // A new value of the named type, none when the type is unknown.
    Ref<RefObject> make(const std::string& storageName) const;

    // The type name without the leading "+" of a plug-in server's name.
    static std::string typeName(const std::string& storageName);

private:
    std::map<std::string, Ref<ObjectValueType>> types_;
};

} // namespace zolt

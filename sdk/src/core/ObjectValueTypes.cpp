/*
 * Maps names to object value types that make object values. A leading '+' on a name is dropped, so
 * "+x" and "x" name the same type. make gives an empty Ref for an unknown name.
 */
#include "zolt/core/ObjectValueTypes.h"

namespace zolt {

std::string ObjectValueTypes::typeName(const std::string& storageName)
{
    // For example, "+imageStack" gives "imageStack", and a name without '+' is unchanged.
    return !storageName.empty() && storageName[0] == '+' ? storageName.substr(1) : storageName;
}

void ObjectValueTypes::define(const std::string& name, Ref<ObjectValueType> type)
{
    // An empty name or a null type is ignored. Defining a name again replaces its type.
    if (!name.empty() && type)
        types_[typeName(name)] = std::move(type);
}

ObjectValueType* ObjectValueTypes::find(const std::string& storageName) const
{
    auto it = types_.find(typeName(storageName));
    return it == types_.end() ? nullptr : it->second.get();
}

Ref<RefObject> ObjectValueTypes::make(const std::string& storageName) const
{
    ObjectValueType* type = find(storageName);
    return type ? type->make() : Ref<RefObject>();
}

} // namespace zolt

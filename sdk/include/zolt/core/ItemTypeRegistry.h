#pragma once
// The host's item types by name and code, with the super-type test.

#include <memory>
#include <string>
#include <vector>

#include "zolt/core/ItemType.h"

namespace zolt {

class ItemTypeRegistry {
public:
    // Defines a type (the super type must exist, or be empty for a root type) and
    // answers its code; a name already defined keeps its definition and answers its
    // code; an unknown super type answers -1 and defines nothing.
    int define(const std::string& name, const std::string& superName = "");

    // Code of a type name, -1 when there is none.
    int lookup(const std::string& name) const;
    ItemType* type(int code);
    const ItemType* type(int code) const;

    // Whether a type is the other one or derives from it.
    bool isA(int code, int superCode) const;

    // The package that makes the instances of a type's items: the type's own, else the
    // nearest super type's; null when none has one.
    ItemPackage* packageOf(int code);

    // Every channel definition of a type, root super type first; runs the lazy
    // channel setup of each package on the way.
    std::vector<ChannelDef> channelsOf(int code);

    // The built-in types of the shader tree, clips and locators.
    void defineStandardTypes();

private:
    std::vector<std::unique_ptr<ItemType>> types_;
};

} // namespace zolt

#pragma once
// The scene service: item type codes by name.

#include <string>

class CZtUser_SceneService {
public:
    // Whether a host is there.
    bool test() const;
    // The code of an item type, -1 when the host has no type of that name.
    int ItemType(const std::string& name) const;
    // The name of a type code; false for an unknown code.
    bool ItemTypeName(int type, std::string& name) const;
    // The super type's code, -1 for a root type or an unknown code.
    int ItemTypeSuper(int type) const;
};

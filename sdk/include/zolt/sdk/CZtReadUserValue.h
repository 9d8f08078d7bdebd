#pragma once
// Reads one host user value.

#include <string>

#include "zolt/core/Value.h"

class CZtReadUserValue {
public:
    // Looks the value up; false when it is not defined.
    bool Query(const char* name);
    // The value found by the last Query, converted; 0, 0.0 or "" when none was found.
    int GetInt() const;
    double GetFlt() const;
    std::string GetString() const;
    // The type name ("integer", "float", "string", "boolean"), empty when none.
    const std::string& Type() const { return type_; }

private:
    zolt::Value value_;
    std::string type_;
};

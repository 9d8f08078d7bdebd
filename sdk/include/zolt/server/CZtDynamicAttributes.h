#pragma once
// Arguments declared at run time: a command's constructor adds them in order with
// dyna_Add; the host fills their values from the command text through the Attributes
// interface; the command reads them with the dyna_ methods.

#include <string>
#include <vector>

#include "zolt/core/Value.h"
#include "zolt/server/Attributes.h"
#include "zolt/server/CZtUser_ValueReference.h"

class CZtDynamicAttributes : public CZtImpl_Attributes {
public:
    // Declares an argument with its name and host type name ("&item", "string",
    // "integer", "boolean", "float"); answers its index.
    unsigned dyna_Add(const char* name, const char* type);
    // Sets an argument's flags (ZT_ARGFLAG_...); ignored past the last argument.
    void dyna_SetFlags(unsigned index, unsigned flags);
    unsigned dyna_Count() const { return static_cast<unsigned>(args_.size()); }

    // Whether the host set the argument.
    bool dyna_IsSet(unsigned index) const;
    // Fills ref with the object of an "&item" (or other object) argument; false, with
    // ref emptied, when the argument is unset or holds no object.
    bool dyna_Object(unsigned index, CZtUser_ValueReference& ref) const;
    // The argument as text (integers in decimal); result is def when it is unset or
    // holds an object. Answers whether it was set.
    bool dyna_String(unsigned index, std::string& result, const char* def = "") const;
    // The argument as an integer (integer text is read); def when unset or not numeric.
    int dyna_Int(unsigned index, int def = 0) const;
    // The argument as a boolean (non-zero); def when unset or not numeric.
    bool dyna_Bool(unsigned index, bool def = false) const;
    // The argument as a float; def when unset or not numeric.
    double dyna_Float(unsigned index, double def = 0.0) const;

    // The Attributes interface.
    unsigned atr_Count() override { return dyna_Count(); }
    ZtResult atr_Name(unsigned index, const char** name) override;
    ZtResult atr_Type(unsigned index, const char** type) override;
    ZtResult atr_Flags(unsigned index, unsigned* flags) override;
    ZtResult atr_Value(unsigned index, zolt::Value* value) override;
    ZtResult atr_SetValue(unsigned index, const zolt::Value& value) override;
    ZtResult atr_Unset(unsigned index) override;

private:
    struct Argument {
        std::string name;
        std::string type;
        unsigned flags = 0;
        zolt::Value value;
        bool set = false;
    };
    const Argument* arg(unsigned index) const;

    std::vector<Argument> args_;
};

#pragma once
// Attribute wrappers: the values an evaluation hands to an item modifier element's Eval
// or a clip's vclip_AllocFilter, by the indexes that CZtUser_Evaluation gave out. A
// channel reads at the evaluation time; the time index reads the time. Writing needs
// a channel declared with ZT_EVAL_WRITE: the channel takes the value in the "edit"
// action (listeners hear it, linked channels follow), and that write never makes the
// writer's own modifier evaluate again.

#include "zolt/ZtResult.h"
#include "zolt/core/Evaluation.h"

class CZtLoc_Attributes {
public:
    CZtLoc_Attributes() = default;
    explicit CZtLoc_Attributes(zolt::EvalAttributes* attributes) : attributes_(attributes) {}
    virtual ~CZtLoc_Attributes() = default;

    bool test() const { return static_cast<bool>(attributes_); }
    bool set(zolt::EvalAttributes* attributes);

    // Reads by index, converted (numbers convert into each other). ZTRC_INVALIDARG for
    // no attributes, no place, an index out of range or a value of another kind;
    // ZTRC_NOTFOUND when the channel is gone.
    ZtResult GetInt(unsigned index, int* value) const;
    ZtResult GetFlt(unsigned index, double* value) const;
    ZtResult GetString(unsigned index, std::string& value) const;
    // Writes by index; ZTRC_INVALIDARG for an index not declared for writing.
    ZtResult SetInt(unsigned index, int value);
    ZtResult SetFlt(unsigned index, double value);
    ZtResult SetString(unsigned index, const char* value);

protected:
    ZtResult read(unsigned index, zolt::Value& out) const;

    zolt::Ref<zolt::EvalAttributes> attributes_;
};

class CZtUser_Attributes : public CZtLoc_Attributes {
public:
    using CZtLoc_Attributes::CZtLoc_Attributes;
    using CZtLoc_Attributes::GetFlt;

    // The value at index, or the default when it cannot be read.
    int Int(unsigned index, int fallback = 0) const;
    double Float(unsigned index, double fallback = 0.0) const;
    // The float at index (the time, for the time index); 0.0 when it cannot be read.
    double GetFlt(unsigned index) const { return Float(index, 0.0); }
};

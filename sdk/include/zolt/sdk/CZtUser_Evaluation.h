#pragma once
// Evaluation wrappers: what an item modifier element (while it is made) or a clip (in
// vclip_PrepFilter) declares to the host's evaluation. Each declaration gets the next
// attribute index, under which CZtUser_Attributes reads or writes it when the host
// evaluates. Access modes: ZT_EVAL_READ (an input: its change makes the host evaluate
// again), ZT_EVAL_WRITE (an output), or both.

#include "zolt/ZtResult.h"
#include "zolt/core/Evaluation.h"
#include "zolt/sdk/CZtUser_Item.h"

constexpr unsigned ZT_EVAL_READ = zolt::EvalRead;
constexpr unsigned ZT_EVAL_WRITE = zolt::EvalWrite;

class CZtLoc_Evaluation {
public:
    CZtLoc_Evaluation() = default;
    explicit CZtLoc_Evaluation(zolt::Evaluation* evaluation) : evaluation_(evaluation) {}
    virtual ~CZtLoc_Evaluation() = default;

    bool test() const { return static_cast<bool>(evaluation_); }
    bool set(zolt::Evaluation* evaluation);
    zolt::Evaluation* raw() const { return evaluation_.get(); }

    // Declares a channel of an item by name; the index goes to *index. ZTRC_NOTFOUND
    // when the item has no such channel; ZTRC_INVALIDARG without an evaluation, an
    // item, a name or a place for the index, for an item of another scene or another
    // mode.
    ZtResult AddChannelName(const CZtLoc_Item& item, const char* name, unsigned mode, unsigned* index);
    // Declares the evaluation time.
    ZtResult AddTimeIndex(unsigned* index);

protected:
    zolt::Ref<zolt::Evaluation> evaluation_;
};

class CZtUser_Evaluation : public CZtLoc_Evaluation {
public:
    using CZtLoc_Evaluation::CZtLoc_Evaluation;

    // As AddChannelName, answering the index; throws the failure code (an unsigned)
    // when the host refuses, for example for a channel the item does not have.
    unsigned AddChan(const CZtLoc_Item& item, const char* name, unsigned mode = ZT_EVAL_READ);
    // As AddTimeIndex, answering the index; throws the failure code.
    unsigned AddTime();
};

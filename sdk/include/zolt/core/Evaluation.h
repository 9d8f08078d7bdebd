#pragma once
// What an item modifier element or a clip declares to the host's evaluation, and the
// attributes through which it reads and writes when it is evaluated.
//
// An Evaluation collects declarations, each getting the next attribute index: channels
// of items by name with an access mode (EvalRead: an input, whose change makes the host
// evaluate again; EvalWrite: an output, written through the attributes), and the time.
// EvalAttributes hands the declared values to one evaluation at one time.

#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Item.h"
#include "zolt/core/RefObject.h"
#include "zolt/core/Value.h"

namespace zolt {

class Scene;

// Access modes of a declared channel (they combine).
constexpr unsigned EvalRead = 1;
constexpr unsigned EvalWrite = 2;

struct EvalSlot {
    Ref<Item> item; // null for the time
    int channel = -1;
    unsigned mode = 0;
    bool time = false;
};

class Evaluation : public RefObject {
public:
    explicit Evaluation(Scene& scene) : scene_(&scene) {}

    Scene* scene() const { return scene_; }

    // Declares a channel of an item by name; its attribute index goes to index.
    // ZTRC_NOTFOUND when the item has no such channel; ZTRC_INVALIDARG for an item of
    // another scene or a mode that is neither read nor write.
    ZtResult addChannel(Item& item, const std::string& name, unsigned mode, int& index);
    // Declares the evaluation time; answers its attribute index.
    int addTime();

    const std::vector<EvalSlot>& slots() const { return slots_; }
    // The current values of the declared inputs (channels declared for reading, at
    // that time, and the time itself): the host evaluates again when they change.
    std::vector<Value> inputs(double time) const;
    // Whether both declare the same slots in the same order.
    bool sameDeclarations(const Evaluation& other) const;

private:
    Scene* scene_;
    std::vector<EvalSlot> slots_;
};

class EvalAttributes : public RefObject {
public:
    EvalAttributes(Evaluation& evaluation, double time) : evaluation_(&evaluation), time_(time) {}
    // Made with makeRef: wrappers hold the attributes by reference count.

    double time() const { return time_; }
    int count() const { return static_cast<int>(evaluation_->slots().size()); }

    // A declared value: a channel's value at the evaluation time, or the time.
    // ZTRC_INVALIDARG for an index out of range; ZTRC_NOTFOUND when the channel or its
    // item is gone.
    ZtResult read(int index, Value& out) const;
    // Writes a channel declared for writing, in the "edit" action at the evaluation
    // time: listeners hear it and linked channels follow. ZTRC_INVALIDARG for an index
    // out of range, the time, or a channel declared only for reading; the channel's
    // own refusal otherwise.
    ZtResult write(int index, const Value& value);

private:
    Ref<Evaluation> evaluation_;
    double time_;
};

} // namespace zolt

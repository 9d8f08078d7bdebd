#pragma once
// The host's evaluation of its current scene, run by settle() after each top-level
// command (the command service's settle hook) and after each script edit or time
// change. Settling runs passes until nothing is left to do (at most MaxPasses):
//
//  - Item modifiers: each lists its items and allocates one element per item, at the
//    first settle of a scene, again when items or channels were added or removed, and
//    again for a modifier marked with Scene::invalidateModifier (EvalModInvalidate).
//    An element that answers stillValid is kept instead.
//  - An element is evaluated when it is new for its item, when its modifier was
//    marked, or when a declared input (a channel declared for reading, or the time)
//    differs from what it was after the element's last evaluation. What an element
//    writes while it runs, and a mark of its own modifier made meanwhile, never
//    trigger it again.
//  - Clips: every item of type "videoClip" (or a sub-type) whose instance offers the
//    VideoClipItem interface is prepared once (vclip_PrepFilter declares its inputs);
//    its filter is allocated (vclip_AllocFilter) when the clip is new or a declared
//    input changed, and stored as the object value of its "imageStack" channel.
//  - Channel links need nothing here: a driven channel follows at each write.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zolt/core/Evaluation.h"
#include "zolt/core/ItemModifier.h"

class IZtVideoClipItem;

namespace zolt {

class Host;
class Scene;

class Evaluator {
public:
    static constexpr int MaxPasses = 16;

    explicit Evaluator(Host& host) : host_(host) {}
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Adds an item modifier (the servers layer adds the module's EvalModifier servers).
    void addModifier(Ref<ItemModifier> modifier);
    const std::vector<Ref<ItemModifier>>& modifiers() const { return modifiers_; }

    // Settles the current scene; not re-entered from inside itself.
    void settle();
    // Drops every element and clip state (the clips' caches are cleaned up).
    void reset();

    // What the evaluation did so far, for tests and the headless host.
    struct Counts {
        int allocations = 0;     // elements made
        int refusals = 0;        // allocations a modifier refused
        int evaluations = 0;     // element evaluations
        int filters = 0;         // clip filters allocated
    };
    const Counts& counts() const { return counts_; }

private:
    struct ElementState {
        Ref<Item> item;
        Ref<Evaluation> evaluation;
        Ref<ModifierElement> element;
        std::vector<Value> seen; // the inputs after the last evaluation
        bool due = true;
    };
    struct ModifierState {
        bool allocated = false;
        std::vector<ElementState> elements;
    };
    struct ClipState {
        Ref<Item> item;
        Ref<RefObject> instance; // keeps the interface alive
        IZtVideoClipItem* clip = nullptr;
        Ref<Evaluation> evaluation;
        void* cache = nullptr;
        std::vector<Value> seen;
        bool prepared = false;
        bool due = true;
    };
    struct Signature {
        const Scene* scene = nullptr;
        std::vector<std::pair<const Item*, int>> items; // item and its channel count
        bool operator==(const Signature& o) const { return scene == o.scene && items == o.items; }
    };

    Signature signature(Scene& scene) const;
    void allocate(Scene& scene, ItemModifier& modifier, ModifierState& state, bool marked);
    bool runElements(Scene& scene, ItemModifier& modifier, ModifierState& state, double time);
    void updateClips(Scene& scene);
    bool runClips(Scene& scene, double time);
    void dropClip(ClipState& clip);

    Host& host_;
    std::vector<Ref<ItemModifier>> modifiers_;
    std::map<const ItemModifier*, ModifierState> states_;
    std::vector<ClipState> clips_;
    Signature signature_;
    bool settling_ = false;
    Counts counts_;
};

} // namespace zolt

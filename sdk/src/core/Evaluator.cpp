/*
 * Runs item modifiers and video clip filters against the host's current scene until the results
 * stop changing. settle makes up to MaxPasses passes. Each pass compares a signature of the
 * scene's items and their channel counts with the previous pass and takes the scene's modifier
 * marks. A modifier gets new elements when the scene changed, it was marked, or it has no elements
 * yet, and an element runs when it is due or its inputs differ from what it last saw. Video clip
 * items are prepared once per item instance and their filters rebuilt in the same way, with each
 * filter written to the item's imageStack channel. Modifier states, clip states and the signature
 * carry over between passes until reset drops them.
 */
#include "zolt/core/Evaluator.h"

#include <algorithm>
#include <set>

#include "zolt/core/Host.h"
#include "zolt/server/IZtInterface.h"
#include "zolt/server/VideoClipItem.h"

namespace zolt {

namespace {

// Clears a flag however the scope ends.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

// Puts marks back on the scene.
void remark(Scene& scene, const std::set<std::string>& names)
{
    for (const std::string& name : names)
        scene.invalidateModifier(name);
}

} // namespace

Evaluator::~Evaluator()
{
    // reset cleans up every prepared clip cache before the evaluator goes.
    reset();
}

void Evaluator::addModifier(Ref<ItemModifier> modifier)
{
    if (modifier)
        modifiers_.push_back(std::move(modifier));
}

void Evaluator::reset()
{
    states_.clear();
    for (ClipState& clip : clips_)
        dropClip(clip);
    clips_.clear();
    // An empty signature differs from any real one, so the next pass counts as changed and
    // allocates again.
    signature_ = {};
}

Evaluator::Signature Evaluator::signature(Scene& scene) const
{
    Signature s;
    s.scene = &scene;
    for (int i = 0; i < scene.itemCount(); ++i) {
        const Item* item = scene.item(i);
        // The signature holds only item pointers and channel counts: adding, removing or
        // reordering items, or a change in a channel count, alters it, but channel values do not.
        s.items.emplace_back(item, item->channelCount());
    }
    return s;
}

void Evaluator::settle()
{
    // A settle called from inside a running settle returns at once.
    if (settling_)
        return;
    FlagGuard guard(settling_);
    Scene* scene = host_.currentScene();
    if (!scene) {
        reset();
        return;
    }
    // Holds a reference so the scene survives if a command run during evaluation closes it.
    Ref<Scene> keep(scene);
    // Switching to another scene drops all state held for the old one.
    if (signature_.scene != scene)
        reset();
    for (int pass = 0; pass < MaxPasses; ++pass) {
        const Signature now = signature(*scene);
        const bool changed = !(now == signature_);
        signature_ = now;
        const std::set<std::string> marked = scene->takeInvalidatedModifiers();
        const double time = host_.selection().time();
        bool ran = false;
        // Loops over a copy, so modifiers added during the pass do not disturb the loop; they run
        // in the next pass.
        for (const Ref<ItemModifier>& modifier : std::vector<Ref<ItemModifier>>(modifiers_)) {
            // State is keyed by the modifier's raw pointer and is created with allocated false the
            // first time a modifier is seen.
            ModifierState& state = states_[modifier.get()];
            const bool isMarked = marked.count(modifier->name()) != 0;
            if (changed || isMarked || !state.allocated)
                allocate(*scene, *modifier, state, isMarked);
            ran = runElements(*scene, *modifier, state, time) || ran;
        }
        if (changed)
            updateClips(*scene);
        ran = runClips(*scene, time) || ran;
        // Stops once nothing ran and the scene's shape matches the start of the pass; otherwise
        // another pass runs, up to MaxPasses.
        if (!ran && signature(*scene) == signature_)
            break;
        if (host_.currentScene() != scene)
            break; // a command run from inside the evaluation changed scenes
    }
}

void Evaluator::allocate(Scene& scene, ItemModifier& modifier, ModifierState& state, bool marked)
{
    state.allocated = true;
    // Earlier elements are set aside so that elements still valid for an item can be reused.
    std::vector<ElementState> previous = std::move(state.elements);
    state.elements.clear();
    std::vector<Ref<Item>> items;
    // A modifier that throws while listing items is treated as having none.
    try {
        items = modifier.items(scene);
    } catch (...) {
    }
    for (const Ref<Item>& item : items) {
        if (!item || item->scene() != &scene)
            continue;
        auto old = std::find_if(previous.begin(), previous.end(), [&](const ElementState& e) { return e.item == item; });
        bool keep = false;
        if (old != previous.end()) {
            try {
                // If stillValid throws, the old element is replaced.
                keep = old->element->stillValid(*item);
            } catch (...) {
            }
        }
        if (keep) {
            // A reused element keeps its last snapshot but becomes due if its modifier was marked.
            old->due = old->due || marked;
            state.elements.push_back(std::move(*old));
            continue;
        }
        ElementState made;
        made.item = item;
        made.evaluation = makeRef<Evaluation>(scene);
        ZtResult rc = ZTRC_FAILED;
        try {
            rc = modifier.allocate(*item, *made.evaluation, made.element);
        } catch (...) {
        }
        // A failed or empty allocation counts as a refusal, and that item gets no element.
        if (ZtFailed(rc) || !made.element) {
            ++counts_.refusals;
            continue;
        }
        ++counts_.allocations;
        // A new element for an item that had one with the same declarations carries
        // over what the old one saw: only a change or a mark runs it.
        const bool carried = old != previous.end() && old->evaluation->sameDeclarations(*made.evaluation);
        made.seen = carried ? old->seen : std::vector<Value>();
        made.due = marked || !carried || old->due;
        state.elements.push_back(std::move(made));
    }
}

bool Evaluator::runElements(Scene& scene, ItemModifier& modifier, ModifierState& state, double time)
{
    bool ran = false;
    const std::string name = modifier.name();
    for (size_t i = 0; i < state.elements.size(); ++i) {
        ElementState& e = state.elements[i];
        // Elements whose item has moved to another scene are skipped.
        if (e.item->scene() != &scene)
            continue;
        // Skipped unless the element is due or the snapshot of its inputs has changed.
        if (!e.due && e.evaluation->inputs(time) == e.seen)
            continue;
        // Marks made while the element runs are its own doing when they name its
        // modifier: they are dropped; others wait for the next pass.
        const std::set<std::string> before = scene.takeInvalidatedModifiers();
        // Local references keep the element and its evaluation alive during the call; the slot is
        // updated afterward only if it still holds the same element.
        Ref<ModifierElement> element = e.element;
        Ref<Evaluation> evaluation = e.evaluation;
        Ref<EvalAttributes> attributes = makeRef<EvalAttributes>(*evaluation, time);
        try {
            element->evaluate(*evaluation, *attributes);
        } catch (...) {
        }
        ++counts_.evaluations;
        std::set<std::string> after = scene.takeInvalidatedModifiers();
        after.erase(name);
        remark(scene, before);
        remark(scene, after);
        ran = true;
        if (i < state.elements.size() && state.elements[i].element == element) {
            // The snapshot is taken after the run, so the element's own writes to channels it
            // reads do not make it run again.
            state.elements[i].seen = evaluation->inputs(time);
            state.elements[i].due = false;
        }
    }
    return ran;
}

void Evaluator::dropClip(ClipState& clip)
{
    if (clip.clip && clip.prepared)
        clip.clip->Cleanup(clip.cache);
    clip.prepared = false;
    clip.cache = nullptr;
}

void Evaluator::updateClips(Scene& scene)
{
    // Clip items are those whose type is videoClip or derives from it.
    const int clipType = host_.itemTypes().lookup("videoClip");
    std::vector<ClipState> previous = std::move(clips_);
    clips_.clear();
    for (int i = 0; i < scene.itemCount(); ++i) {
        Item* item = scene.item(i);
        if (!host_.itemTypes().isA(item->type(), clipType))
            continue;
        auto* ifc = static_cast<IZtVideoClipItem*>(zt::UnkQuery(item, IZtVideoClipItem::GUID));
        if (!ifc)
            continue;
        auto old = std::find_if(previous.begin(), previous.end(), [&](const ClipState& c) {
            // A clip is reused only for the same item pointer and instance, and only when it was
            // prepared.
            return c.item.get() == item && c.instance == item->instance() && c.prepared;
        });
        if (old != previous.end()) {
            clips_.push_back(std::move(*old));
            old->prepared = false; // moved: nothing left to clean up there
            continue;
        }
        ClipState clip;
        clip.item = Ref<Item>(item);
        clip.instance = item->instance();
        clip.clip = ifc;
        clip.evaluation = makeRef<Evaluation>(scene);
        ZtResult rc = ifc->PrepFilter(clip.evaluation.get(), &clip.cache);
        // A clip that fails to prepare is left out, and preparing is tried again on the next pass
        // where the scene changed.
        clip.prepared = ZtSucceeded(rc);
        if (clip.prepared)
            clips_.push_back(std::move(clip));
    }
    for (ClipState& gone : previous)
        dropClip(gone);
}

bool Evaluator::runClips(Scene& scene, double time)
{
    bool ran = false;
    for (size_t i = 0; i < clips_.size(); ++i) {
        ClipState& c = clips_[i];
        // A clip whose item instance changed since it was prepared waits for updateClips.
        if (c.item->scene() != &scene || c.item->instance() != c.instance)
            continue;
        if (!c.due && c.evaluation->inputs(time) == c.seen)
            continue;
        Ref<Item> item = c.item;
        Ref<Evaluation> evaluation = c.evaluation;
        Ref<EvalAttributes> attributes = makeRef<EvalAttributes>(*evaluation, time);
        RefObject* raw = nullptr;
        ZtResult rc = c.clip->AllocFilter(attributes.get(), c.cache, &raw);
        Ref<RefObject> filter(raw);
        if (raw)
            raw->release(); // the reference AllocFilter handed over is now in filter
        ++counts_.filters;
        ran = true;
        if (i < clips_.size() && clips_[i].item == item) {
            clips_[i].seen = evaluation->inputs(time);
            clips_[i].due = false;
        }
        const int stack = item->channelIndex("imageStack");
        // Writes the filter object at time 0, or an empty Value when AllocFilter failed or
        // returned nothing.
        if (stack >= 0 && item->scene() == &scene)
            scene.writeChannel(*item, stack, "edit", 0.0, ZtSucceeded(rc) && filter ? Value::object(filter) : Value());
    }
    return ran;
}

} // namespace zolt

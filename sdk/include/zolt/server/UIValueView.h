#pragma once
// The host's reading of a UI value hints object: a popup's entries, an item choice
// menu's items, or a form command list. Holds the object it reads.

#include <string>
#include <vector>

#include "zolt/core/RefObject.h"

class IZtUIValueHints;

namespace zolt {
class Item;
class Scene;
} // namespace zolt

namespace zt {

class UIValueView {
public:
    UIValueView() = default;
    // Reads a server object offering UIValueHints, or an item whose instance offers it.
    explicit UIValueView(zolt::Ref<zolt::RefObject> object);

    // Whether there is a hints object to read.
    bool test() const { return hints_ != nullptr; }
    unsigned flags() const;

    // Entry count (a list popup rebuilds its lists here).
    unsigned count() const;
    // Texts of entry index; "" where the object gives none.
    std::string userName(unsigned index) const;
    std::string internalName(unsigned index) const;
    std::string toolTip(unsigned index) const;
    // Every entry: count once, then the user names (and internal names) of each.
    std::vector<std::string> userNames() const;
    std::vector<std::string> internalNames() const;

    // Whether an item choice menu offers the item.
    bool itemTest(zolt::Item& item) const;
    // The items of the scene that the menu offers, in scene order.
    std::vector<zolt::Item*> items(zolt::Scene& scene) const;

    // The form command list: the count, then each line.
    std::vector<std::string> formCommands() const;

private:
    zolt::Ref<zolt::RefObject> object_;
    IZtUIValueHints* hints_ = nullptr;
};

} // namespace zt

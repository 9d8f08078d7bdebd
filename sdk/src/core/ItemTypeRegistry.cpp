/*
 * Keeps item types under the codes 1..n in the order they were defined, with code - 1 as the index
 * into types_. Each type names at most one super type, which forms chains that isA, packageOf and
 * channelsOf walk from the child upward. define accepts only a super that already exists, so every
 * super has a lower code than its child and these walks end. channelsOf prepares every type in the
 * chain, root first, and merges their channels so that the nearer-to-root definition of a name
 * wins. defineStandardTypes builds the built-in type tree through define and addChannel.
 */
#include "zolt/core/ItemTypeRegistry.h"

namespace zolt {

int ItemTypeRegistry::define(const std::string& name, const std::string& superName)
{
    if (name.empty())
        return -1;
    // An existing name returns its code without looking at superName. Redefining a type with
    // another super therefore keeps the original super.
    int existing = lookup(name);
    if (existing >= 0)
        return existing;
    int super = -1;
    if (!superName.empty()) {
        super = lookup(superName);
        // An unknown super adds nothing, so supers have to be defined before their subtypes.
        if (super < 0)
            return -1;
    }
    // The first type gets code 1, so -1 is free to mean "no super" or "failed".
    int code = static_cast<int>(types_.size()) + 1;
    types_.push_back(std::make_unique<ItemType>(code, name, super));
    return code;
}

int ItemTypeRegistry::lookup(const std::string& name) const
{
    for (const auto& t : types_) {
        if (t->name() == name)
            return t->code();
    }
    return -1;
}

ItemType* ItemTypeRegistry::type(int code)
{
    // Codes below 1, including the -1 stored for "no super", give null. That null is what ends the
    // chain walks below.
    if (code < 1 || code > static_cast<int>(types_.size()))
        return nullptr;
    return types_[static_cast<size_t>(code - 1)].get();
}

const ItemType* ItemTypeRegistry::type(int code) const
{
    return const_cast<ItemTypeRegistry*>(this)->type(code);
}

bool ItemTypeRegistry::isA(int code, int superCode) const
{
    // A negative code such as -1 never matches, so isA(x, -1) is false.
    if (superCode < 0)
        return false;
    // The walk starts at the type itself, so isA(c, c) is true for any defined code c.
    for (const ItemType* t = type(code); t; t = type(t->superCode())) {
        if (t->code() == superCode)
            return true;
    }
    return false;
}

ItemPackage* ItemTypeRegistry::packageOf(int code)
{
    // The nearest package wins. A subtype's package hides those of its supers.
    for (ItemType* t = type(code); t; t = type(t->superCode())) {
        if (t->package())
            return t->package().get();
    }
    return nullptr;
}

std::vector<ChannelDef> ItemTypeRegistry::channelsOf(int code)
{
    std::vector<ItemType*> chain;
    // The chain is collected child first and then walked in reverse, so the root's channels come
    // first in the result.
    for (ItemType* t = type(code); t; t = type(t->superCode()))
        chain.push_back(t);
    std::vector<ChannelDef> defs;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->prepare();
        for (const ChannelDef& d : (*it)->channels()) {
            bool shadowed = false;
            for (const ChannelDef& have : defs)
                shadowed = shadowed || have.name == d.name;
            if (!shadowed)
                defs.push_back(d);
        }
    }
    return defs;
}

namespace {

ChannelDef channel(const char* name, ChannelType type, const char* valueType = nullptr)
{
    ChannelDef d;
    d.name = name;
    d.type = type;
    // An explicit valueType replaces the derived name, as the Object channel "imageStack" below
    // uses.
    d.valueType = valueType ? valueType : channelTypeName(type);
    return d;
}

} // namespace

void ItemTypeRegistry::defineStandardTypes()
{
    define("textureLayer");
    // define returns the code, which type() turns into the ItemType. If this runs a second time,
    // define returns the existing codes and addChannel skips the names already present.
    type(define("mask", "textureLayer"))->addChannel(channel("ptag", ChannelType::String));
    define("polyRender", "textureLayer");
    type(define("advancedMaterial", "textureLayer"))
        ->addChannel(channel("reflSpec", ChannelType::Integer));
    define("defaultShader", "textureLayer");
    define("unrealShader", "textureLayer");
    define("unityShader", "textureLayer");
    ItemType* imageMap = type(define("imageMap", "textureLayer"));
    imageMap->addChannel(channel("invert", ChannelType::Boolean));
    imageMap->addChannel(channel("effect", ChannelType::String));

    define("locator");
    ItemType* txtr = type(define("txtrLocator", "locator"));
    txtr->addChannel(channel("projType", ChannelType::Integer));
    txtr->addChannel(channel("uvMap", ChannelType::String));

    define("videoClip");
    ItemType* still = type(define("videoStill", "videoClip"));
    still->addChannel(channel("colorspace", ChannelType::String));
    still->addChannel(channel("imageStack", ChannelType::Object, "imageStack"));

    // These types add no channels of their own. Through channelsOf they get every channel of their
    // super chain.
    define("Parvex", "advancedMaterial");
    define("ParvexOutput", "videoStill");
}

} // namespace zolt

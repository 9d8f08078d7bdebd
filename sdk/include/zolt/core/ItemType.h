#pragma once
// Item types: a name, a super type, the channels every item of the type carries, and
// an optional package that adds channels lazily and gives each new item an instance.

#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Channel.h"
#include "zolt/core/RefObject.h"

namespace zolt {

class Item;
class ItemType;
class Scene;

// What a type's package does for the host. The servers layer implements it over the
// plug-in's Package servers; the host core uses it for its own "imageMap" layers.
class ItemPackage : public RefObject {
public:
    // Adds the type's own channels; called once, when the first item of the type
    // (or of a sub-type) is made.
    virtual void setupChannels(ItemType& type) { (void)type; }
    // Makes the instance of a new item, or none; called after the item has its
    // channels and before listeners hear of it.
    virtual Ref<RefObject> newInstance(Item& item) { (void)item; return {}; }
    // The item leaves its scene (removed, or the scene cleared) and the instance this
    // package made for it goes with it.
    virtual void instanceDropped(Item& item, const Ref<RefObject>& instance) { (void)item; (void)instance; }
    // After a scene was loaded: once for the scene, then once for each item whose
    // instance this package made (the scene loader decides the order of items).
    virtual ZtResult postLoad(Scene& scene) { (void)scene; return ZT_OK; }
    virtual ZtResult afterLoad(Item& item) { (void)item; return ZT_OK; }
};

class ItemType {
public:
    ItemType(int code, std::string name, int superCode);

    int code() const { return code_; }
    const std::string& name() const { return name_; }
    // Code of the super type, -1 for a root type.
    int superCode() const { return super_; }

    // Adds a channel definition; a name the type already has keeps its definition.
    // Answers the index of the definition in the type's own list.
    int addChannel(ChannelDef def);
    const std::vector<ChannelDef>& channels() const { return channels_; }
    std::vector<ChannelDef>& channels() { return channels_; }

    // Attaches the package; its channels are set up again when the next item is made.
    void setPackage(Ref<ItemPackage> package);
    const Ref<ItemPackage>& package() const { return package_; }

    // Runs the package's channel setup once.
    void prepare();

private:
    int code_;
    std::string name_;
    int super_;
    std::vector<ChannelDef> channels_;
    Ref<ItemPackage> package_;
    bool prepared_ = false;
};

// Adds channels to a type on behalf of a package (what `CZtUser_AddChannel` wraps):
// `newChannel` starts a definition and the setters change the latest one.
class ChannelAdder : public RefObject {
public:
    explicit ChannelAdder(ItemType& type) : type_(type) {}

    // Adds a channel of a type name ("integer", "float", "string", "boolean", or a
    // value type name for an object channel); an existing name is left as it is.
    bool newChannel(const std::string& name, const std::string& typeName);
    bool setInternal();
    bool setDefault(double floatValue, int intValue);
    bool setUserName(const std::string& userName);
    // The storage type of the channel: for an object channel the value type its value
    // is made from ("+Name" names a plug-in value server).
    bool setStorage(const std::string& storage);

private:
    ChannelDef* current();

    ItemType& type_;
    int current_ = -1;
    bool currentIsNew_ = false;
};

} // namespace zolt
